/*
 * Presents one-line text boxes to assistive technology through Qt's text interfaces. After
 * install, the factory wraps matching boxes in a TextBoxAccessible, which keeps no copy of the
 * text and asks the widget each time. Reads go through content, so offsets, counts and ranges
 * refer to the same string, which for a masked box is its stored value. Edits come together in
 * replaceText, which works by selecting a range and inserting over it.
 */
#include "textboxaccessible.h"

#include "labelledname.h"
#include "maskedit.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (className == QLatin1String("MaskEdit") || className == QLatin1String("Edit"))
        return new TextBoxAccessible(static_cast<QWidget *>(object));
    // Plain boxes too (the search words); a combo box's line is the combo's.
    if (className == QLatin1String("QLineEdit") && object && !qobject_cast<QComboBox *>(object->parent()))
        return new TextBoxAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

TextBoxAccessible::TextBoxAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::EditableText)
{}

QLineEdit *TextBoxAccessible::lineEdit() const
{
    return static_cast<QLineEdit *>(widget());
}

QString TextBoxAccessible::content() const
{
    if (auto *mask = qobject_cast<MaskEdit *>(widget()))
        return mask->value();
    return lineEdit()->QLineEdit::text();
}

void *TextBoxAccessible::interface_cast(QAccessible::InterfaceType t)
{
    // The result is an untyped pointer, so each cast must first select the right base class: with
    // several bases, their addresses within the object differ.
    if (t == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    // A masked box is not offered as editable text, in step with replaceText, which refuses it.
    if (t == QAccessible::EditableTextInterface && !qobject_cast<MaskEdit *>(widget()))
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(t);
}

QString TextBoxAccessible::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name:
        return labelledName(*this, widget());
    case QAccessible::Value:
        return content();
    default:
        return QAccessibleWidget::text(t);
    }
}

QAccessible::State TextBoxAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = true;
    s.readOnly = lineEdit()->isReadOnly();
    s.selectableText = true;
    return s;
}

void TextBoxAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    // A box has at most one selection, number 0. For any other number, or with nothing selected,
    // both offsets stay 0.
    if (selectionIndex != 0 || !lineEdit()->hasSelectedText())
        return;
    *startOffset = lineEdit()->selectionStart();
    *endOffset = lineEdit()->selectionEnd();
}

int TextBoxAccessible::selectionCount() const
{
    return lineEdit()->hasSelectedText() ? 1 : 0;
}

void TextBoxAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void TextBoxAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        lineEdit()->deselect();
}

void TextBoxAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    const int count = characterCount();
    startOffset = qBound(0, startOffset, count);
    endOffset = qBound(0, endOffset, count);
    // Offsets given in reverse yield a negative length, which QLineEdit accepts: 5 and 2 select
    // the characters from 2 up to 5 and leave the cursor at 2.
    lineEdit()->setSelection(startOffset, endOffset - startOffset);
}

int TextBoxAccessible::cursorPosition() const
{
    return lineEdit()->cursorPosition();
}

void TextBoxAccessible::setCursorPosition(int position)
{
    lineEdit()->setCursorPosition(position);
}

QString TextBoxAccessible::text(int startOffset, int endOffset) const
{
    const QString all = content();
    startOffset = qBound(0, startOffset, static_cast<int>(all.size()));
    // A negative end means the end of the text, and an end before the start is raised to it. Of
    // "1234", offsets 1 and -1 give "234", while 3 and 1 give an empty string.
    endOffset =
        qBound(startOffset, endOffset < 0 ? static_cast<int>(all.size()) : endOffset, static_cast<int>(all.size()));
    return all.mid(startOffset, endOffset - startOffset);
}

int TextBoxAccessible::characterCount() const
{
    return static_cast<int>(content().size());
}

// Where the character stands on the screen, for a box showing its text from
// its start (as the windows fill them).
QRect TextBoxAccessible::characterRect(int offset) const
{
    // Measured on what is drawn rather than on content, because "_" and a space can differ in
    // width.
    const QString shown = lineEdit()->displayText();
    if (offset < 0 || offset >= shown.size())
        return {};
    QStyleOptionFrame option;
    option.initFrom(lineEdit());
    option.lineWidth = lineEdit()->hasFrame() ? 1 : 0;
    const QRect area = lineEdit()->style()->subElementRect(QStyle::SE_LineEditContents, &option, lineEdit());
    const QFontMetrics metrics(lineEdit()->font());
    const int left = area.left() + 2 + metrics.horizontalAdvance(shown.left(offset));
    const int top = area.top() + (area.height() - metrics.height()) / 2;
    const QRect local(left, top, metrics.horizontalAdvance(shown.at(offset)), metrics.height());
    return QRect(lineEdit()->mapToGlobal(local.topLeft()), local.size());
}

int TextBoxAccessible::offsetAtPoint(const QPoint &point) const
{
    return lineEdit()->cursorPositionAt(lineEdit()->mapFromGlobal(point));
}

void TextBoxAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // The line scrolls to keep its cursor in view, so the end is brought in first and the start
    // last; if both do not fit, the start is the one left visible.
    lineEdit()->setCursorPosition(endIndex);
    lineEdit()->setCursorPosition(startIndex);
}

// The box has one look for all its text: one run from start to end.
QString TextBoxAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    const int count = characterCount();
    // With four characters, offset 3 reports 0 to 4. An offset outside the text gets an empty
    // range at the nearer end.
    if (offset >= 0 && offset < count) {
        *startOffset = 0;
        *endOffset = count;
    } else {
        *startOffset = *endOffset = qBound(0, offset, count);
    }
    return QString();
}

void TextBoxAccessible::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, QString());
}

void TextBoxAccessible::insertText(int offset, const QString &text)
{
    replaceText(offset, offset, text);
}

void TextBoxAccessible::replaceText(int startOffset, int endOffset, const QString &text)
{
    // QLineEdit's read-only flag stops the user but not a call to insert, so it has to be tested
    // here.
    if (lineEdit()->isReadOnly() || qobject_cast<MaskEdit *>(widget()))
        return;
    setSelection(0, startOffset, endOffset);
    // An empty range selects nothing for insert to replace, so the cursor marks the place instead.
    if (startOffset == endOffset)
        lineEdit()->setCursorPosition(qBound(0, startOffset, characterCount()));
    // insert deletes the selection, puts the text in its place and applies the box's validator and
    // maximum length; an empty text therefore just deletes.
    lineEdit()->insert(text);
}

void TextBoxAccessible::install()
{
    // Runs once however often install is called. Qt asks the factory installed last first, but
    // keeps interfaces it has already created, so install belongs before the boxes are first
    // queried.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}
