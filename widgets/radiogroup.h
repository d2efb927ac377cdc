#pragma once

#include <QGroupBox>
#include <QList>
#include <QStringList>

class QRadioButton;

// A captioned frame of mutually exclusive options, laid out top to bottom in
// the given number of columns. Its value is the 0-based index of the chosen
// option, -1 for none.
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(QWidget *parent, const char *name, QRect geometry, const QString &caption, int tabIndex,
               const QStringList &options, int columns, int initial);

    int itemIndex() const;
    // An index below -1 chooses none; one at or past the number of options
    // chooses the last.
    void setItemIndex(int index);
    int count() const { return static_cast<int>(m_buttons.size()); }
    QRadioButton *button(int index) const { return m_buttons.value(index); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void arrange();
    void updateTabStop();
    QList<QRadioButton *> m_buttons;
    int m_columns;
};
