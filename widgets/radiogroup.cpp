/*
 * Builds one radio button per option and reads the group's value from whichever is ticked, so no
 * separate index is stored that could disagree. A tick, by the user or through setItemIndex, moves
 * the single tab stop through updateTabStop. The buttons get their geometry from arrange, which
 * runs at the end of construction and again after a change of size, font or style.
 */
#include "radiogroup.h"

#include "captionfit.h"
#include "controlplacement.h"

#include <QEvent>
#include <QRadioButton>

RadioGroup::RadioGroup(QWidget *parent, const char *name, QRect geometry, const QString &caption, int tabIndex,
                       const QStringList &options, int columns, int initial)
    : QGroupBox(caption, parent), m_columns(qMax(1, columns))
{
    for (qsizetype i = 0; i < options.size(); ++i) {
        auto *b = new QRadioButton(options.at(i), this);
        b->setObjectName(QStringLiteral("%1_%2").arg(QString::fromLatin1(name)).arg(i));
        // Options of different groups share captions ("Altro"): the group's
        // caption tells them apart for a screen reader.
        b->setAccessibleName(caption + QStringLiteral(": ") + options.at(i));
        controlplacement::setTabIndex(b, static_cast<int>(i));
        connect(b, &QRadioButton::toggled, this, &RadioGroup::updateTabStop);
        m_buttons.append(b);
    }
    controlplacement::place(this, name, geometry);
    controlplacement::setTabIndex(this, tabIndex);
    setAccessibleName(caption);
    // The buttons must exist by now, since setItemIndex clamps against their number.
    setItemIndex(initial);
    arrange();
}

int RadioGroup::itemIndex() const
{
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons.at(i)->isChecked())
            return static_cast<int>(i);
    }
    return -1;
}

void RadioGroup::setItemIndex(int index)
{
    if (m_buttons.isEmpty())
        return;
    if (index >= count())
        index = count() - 1;
    if (index < 0) {
        // Exclusive buttons refuse to be all unticked; lift that for a moment.
        for (QRadioButton *b : std::as_const(m_buttons)) {
            b->setAutoExclusive(false);
            b->setChecked(false);
            b->setAutoExclusive(true);
        }
    } else {
        m_buttons.at(index)->setChecked(true);
    }
    // No toggled signal comes when the choice stays as it was, such as none chosen in a new group,
    // so the tab stop is set here too.
    updateTabStop();
}

// Tab reaches the group once, at its chosen option (the first when none is
// chosen); the arrow keys move between the options.
void RadioGroup::updateTabStop()
{
    const int chosen = qMax(0, itemIndex());
    for (qsizetype i = 0; i < m_buttons.size(); ++i)
        m_buttons.at(i)->setFocusPolicy(i == chosen ? Qt::StrongFocus : Qt::ClickFocus);
}

void RadioGroup::resizeEvent(QResizeEvent *event)
{
    QGroupBox::resizeEvent(event);
    arrange();
}

void RadioGroup::changeEvent(QEvent *event)
{
    QGroupBox::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        arrange();
}

void RadioGroup::arrange()
{
    if (m_buttons.isEmpty())
        return;
    // Rounded up so that every option gets a cell: five options in two columns make (5 + 2 - 1) /
    // 2 = 3 rows, options 0 to 2 in the first column, 3 and 4 in the second.
    const int rows = static_cast<int>((m_buttons.size() + m_columns - 1) / m_columns);
    const int top = fontMetrics().height() + 1;
    const int left = 6;
    const int columnWidth = (width() - left - 2) / m_columns;
    const int rowHeight = qMax(1, (height() - top - 4) / rows);
    // Pixels lost in the division: 42 for 4 rows give a height of 10 and 2 left over, so the rows
    // start 1 lower.
    const int extra = (height() - top - 4) - rowHeight * rows;
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        const int column = static_cast<int>(i) / rows;
        const int row = static_cast<int>(i) % rows;
        m_buttons.at(i)->setGeometry(left + column * columnWidth, top + extra / 2 + row * rowHeight, columnWidth - 2,
                                     rowHeight);
        fitCaption(m_buttons.at(i));
    }
}
