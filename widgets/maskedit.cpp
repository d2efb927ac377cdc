/*
 * A box with a fixed number of positions, each holding a character or a blank. The blanks are
 * spaces in m_value and underscores on screen; changes go into m_value first and refresh() then
 * rewrites the shown text from it. Key presses are handled here one position at a time, so the
 * length never changes.
 */
#include "maskedit.h"

#include "controlplacement.h"
#include "textboxaccessible.h"
#include "typing.h"

#include <QKeyEvent>

namespace {
constexpr QChar kUnfilled = u' ';
constexpr QChar kShownUnfilled = u'_';
} // namespace

MaskEdit::MaskEdit(QWidget *parent, const char *name, QRect geometry, int tabIndex, int positions, bool readOnly)
    : QLineEdit(parent), m_positions(positions), m_value(positions, kUnfilled)
{
    TextBoxAccessible::install();
    controlplacement::place(this, name, geometry);
    controlplacement::setTabIndex(this, tabIndex);
    setReadOnly(readOnly);
    setTextMargins(0, 0, 0, 0);
    // Typed text goes through keyPressEvent only; a paste or a drop is fitted.
    setAcceptDrops(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    refresh(0);
}

void MaskEdit::setValue(const QString &text)
{
    // Starting from blanks pads a short text, and the loop bound drops what is too long. With 5
    // positions "12_4" is stored as "12 4 " and shown as "12_4_".
    QString value(m_positions, kUnfilled);
    for (int i = 0; i < m_positions && i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch != kUnfilled && ch != kShownUnfilled)
            value[i] = ch;
    }
    m_value = value;
    refresh(0);
}

void MaskEdit::refresh(int cursor)
{
    QString shown = m_value;
    shown.replace(kUnfilled, kShownUnfilled);
    QLineEdit::setText(shown);
    // Rewriting the text moves the cursor, so it is put back here, kept within 0 and the number of
    // positions.
    setCursorPosition(qBound(0, cursor, m_positions));
}

bool MaskEdit::event(QEvent *event)
{
    return claimTypedCharacter(event) || QLineEdit::event(event);
}

void MaskEdit::keyPressEvent(QKeyEvent *event)
{
    if (isReadOnly() || event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const int pos = hasSelectedText() ? selectionStart() : cursorPosition();
    switch (event->key()) {
    case Qt::Key_Backspace:
        if (pos > 0) {
            // Blanks the position instead of removing it, so later characters stay where they are.
            m_value[pos - 1] = kUnfilled;
            refresh(pos - 1);
        }
        return;
    case Qt::Key_Delete:
        if (pos < m_positions) {
            m_value[pos] = kUnfilled;
            refresh(pos);
        }
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        QLineEdit::keyPressEvent(event);
        return;
    default:
        break;
    }
    const QString typed = event->text();
    // isDigit() also accepts digits of other scripts; the bound leaves 0 to 9.
    if (typed.size() == 1 && typed.at(0).isDigit() && typed.at(0).unicode() < 0x80) {
        if (pos < m_positions) {
            m_value[pos] = typed.at(0);
            refresh(pos + 1);
        }
        return;
    }
    // Anything else fills no digit position.
    event->ignore();
}
