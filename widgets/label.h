#pragma once

#include <QLabel>

// A static caption. It grows to fit its text, so a wider replacement font
// never cuts it.
class Label : public QLabel {
    Q_OBJECT
public:
    Label(QWidget *parent, const char *name, QRect geometry, const QString &caption, QWidget *describes = nullptr);
};
