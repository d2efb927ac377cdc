#pragma once

#include <QGroupBox>

// A captioned frame holding other controls.
class GroupBox : public QGroupBox {
    Q_OBJECT
public:
    GroupBox(QWidget *parent, const char *name, QRect geometry, const QString &caption, int tabIndex);
};
