#pragma once

#include <QLineEdit>

// A box of exactly n digit positions. An unfilled position reads as a space
// and shows as "_". Text put into it is fitted: cut to n characters, filled up
// with unfilled positions, a space or "_" leaving its position unfilled; any
// other character is shown as it is.
class MaskEdit : public QLineEdit {
    Q_OBJECT
public:
    MaskEdit(QWidget *parent, const char *name, QRect geometry, int tabIndex, int positions, bool readOnly = false);

    // The positions' characters, an unfilled one as a space. (QLineEdit's
    // text() shows it as "_".)
    QString value() const { return m_value; }
    void setValue(const QString &text);
    int positions() const { return m_positions; }

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh(int cursor);
    int m_positions;
    QString m_value;
};
