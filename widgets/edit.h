#pragma once

#include <QLineEdit>

// A one-line text box. It holds any text of any length unchanged.
class Edit : public QLineEdit {
    Q_OBJECT
public:
    Edit(QWidget *parent, const char *name, QRect geometry, int tabIndex, bool readOnly = false);

    // Shows the text from its start, as a box just filled is read.
    void setText(const QString &text);

protected:
    bool event(QEvent *event) override;
};
