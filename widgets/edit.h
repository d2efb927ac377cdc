#pragma once

#include <QLineEdit>

#include <string>
#include <string_view>

class LineValue;

// A one-line box. It holds any text of any length unchanged; a text too long
// to lay out quickly is shown by its start (see LineValue).
class Edit : public QLineEdit {
    Q_OBJECT
public:
    Edit(QWidget *parent, const char *name, QRect geometry, int tabIndex, bool readOnly = false);

    // The whole text, also where only its start is shown. (QLineEdit's
    // text() is the part shown.)
    QString value() const;
    // Shows the text from its start, as a box just filled is read.
    void setValue(const QString &text);
    // The same for Windows-1252 bytes: a long value is kept as its bytes.
    void setAnsiValue(std::string_view bytes);
    std::string ansiValue() const;

protected:
    bool event(QEvent *event) override;

private:
    LineValue *m_value;
};
