#pragma once

#include <QLineEdit>

// A one-line text box. It holds any text of any length unchanged.
class Edit : public QLineEdit {
    Q_OBJECT
public:
    Edit(QWidget *parent, const char *name, QRect geometry, int tabIndex, bool readOnly = false);

protected:
    bool event(QEvent *event) override;
};
