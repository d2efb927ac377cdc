/*
 * A line box that leaves its text to a LineValue, which keeps a long value whole while the box
 * holds only its start.
 */
#include "edit.h"

#include "controlplacement.h"
#include "linevalue.h"
#include "textboxaccessible.h"
#include "typing.h"

#include <limits>

// LineValue connects to this box's signals and, as its child, is deleted with it.
Edit::Edit(QWidget *parent, const char *name, QRect geometry, int tabIndex, bool readOnly)
    : QLineEdit(parent), m_value(new LineValue(this))
{
    TextBoxAccessible::install();
    controlplacement::place(this, name, geometry);
    controlplacement::setTabIndex(this, tabIndex);
    // Catalogue lines have no length limit; the default cut at 32767 would lose data.
    setMaxLength(std::numeric_limits<int>::max());
    setReadOnly(readOnly);
}

QString Edit::value() const
{
    return m_value->value();
}

void Edit::setValue(const QString &text)
{
    m_value->set(text);
    // Needed even when set() returns early on an equal value: the cursor still goes home.
    setCursorPosition(0);
}

void Edit::setAnsiValue(std::string_view bytes)
{
    m_value->setAnsi(bytes);
    setCursorPosition(0);
}

std::string Edit::ansiValue() const
{
    return m_value->ansiValue();
}

bool Edit::event(QEvent *event)
{
    // When the first call returns true, QLineEdit never sees the event.
    return claimTypedCharacter(event) || QLineEdit::event(event);
}
