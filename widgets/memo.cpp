#include "memo.h"

#include "ansitext.h"
#include "controlplacement.h"
#include "longtext.h"
#include "typing.h"

#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

namespace {
// A line feed inside a line is text, not a line break: it is shown as this
// symbol and given back as LF, so the line keeps its bytes.
constexpr char16_t kShownLineFeed = u'\x240A';

QString toShown(QString line)
{
    return line.replace(QChar(u'\n'), QChar(kShownLineFeed));
}

QString fromShown(QString line)
{
    return line.replace(QChar(kShownLineFeed), QChar(u'\n'));
}

// A line too long to lay out quickly is shown by its start and an ellipsis;
// its block keeps the whole line, given back as long as the block is unedited.
struct WholeLine : QTextBlockUserData {
    WholeLine(QString whole, QString shown) : whole(std::move(whole)), shown(std::move(shown)) {}
    // Kept as Windows-1252 bytes: half the room of the text.
    WholeLine(std::string_view bytes, QString shown) : bytes(bytes), inBytes(true), shown(std::move(shown)) {}
    QString text() const { return inBytes ? fromAnsi(bytes) : whole; }
    std::string ansi() const { return inBytes ? bytes : toAnsi(whole); }

    QString whole;
    std::string bytes;
    bool inBytes = false;
    QString shown;
};

QString shownLine(const QString &line)
{
    const qsizetype shown = longtext::shownLength(line, longtext::kShownInMemoLine);
    if (shown == line.size())
        return toShown(line);
    return toShown(line.left(shown)) + QChar(u'\x2026');
}

template <typename Line>
void keepWholeLine(QTextBlock block, const Line &line, const QString &shown)
{
    if (static_cast<qsizetype>(line.size()) > longtext::kShownInMemoLine && block.text() == shown)
        block.setUserData(new WholeLine(line, shown));
}

// The whole line of an unedited block showing a cut line, else null.
const WholeLine *wholeLineOf(const QTextBlock &block)
{
    const auto *whole = dynamic_cast<const WholeLine *>(block.userData());
    return whole && block.text() == whole->shown ? whole : nullptr;
}
} // namespace

Memo::Memo(QWidget *parent, const char *name, QRect geometry, int tabIndex, bool readOnly) : QPlainTextEdit(parent)
{
    controlplacement::place(this, name, geometry);
    controlplacement::setTabIndex(this, tabIndex);
    setReadOnly(readOnly);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
}

bool Memo::event(QEvent *event)
{
    return claimTypedCharacter(event) || QPlainTextEdit::event(event);
}

// A read-only box keeps a keyboard caret, so that the arrow keys, PageDown
// and Ctrl+End reach every line, and a screen reader reads them out; the
// text still cannot be changed.
void Memo::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ReadOnlyChange && isReadOnly())
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QPlainTextEdit::changeEvent(event);
}

void Memo::clearLines()
{
    clear();
    m_empty = true;
}

void Memo::appendLine(const QString &line)
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    if (!m_empty)
        cursor.insertBlock();
    const QString shown = shownLine(line);
    cursor.insertText(shown);
    keepWholeLine(cursor.block(), line, shown);
    m_empty = false;
}

void Memo::setLines(const QStringList &lines)
{
    QStringList shown;
    shown.reserve(lines.size());
    for (const QString &line : lines)
        shown.append(shownLine(line));
    setPlainText(shown.join(QChar(u'\n')));
    m_empty = lines.isEmpty();
    QTextBlock block = document()->begin();
    for (qsizetype i = 0; i < lines.size() && block.isValid(); ++i, block = block.next())
        keepWholeLine(block, lines.at(i), shown.at(i));
}

void Memo::setAnsiLines(const std::vector<std::string_view> &lines)
{
    QStringList shown;
    shown.reserve(static_cast<qsizetype>(lines.size()));
    // Only the start that can be shown is made text (a byte is a character).
    for (const std::string_view line : lines)
        shown.append(shownLine(fromAnsi(line.substr(0, static_cast<std::size_t>(longtext::kShownInMemoLine) + 1))));
    setPlainText(shown.join(QChar(u'\n')));
    m_empty = lines.empty();
    QTextBlock block = document()->begin();
    for (std::size_t i = 0; i < lines.size() && block.isValid(); ++i, block = block.next())
        keepWholeLine(block, lines[i], shown.at(static_cast<qsizetype>(i)));
}

qreal Memo::wrapWidth() const
{
    if (isVisible())
        return viewport()->width() - 2 * document()->documentMargin();
    // Not laid out yet: the viewport will be the box less its frame and the
    // always-shown vertical scroll bar.
    const_cast<Memo *>(this)->ensurePolished();
    const int viewportWidth = contentsRect().width() - verticalScrollBar()->sizeHint().width();
    return viewportWidth - 2 * document()->documentMargin();
}

namespace {
// The displayed pieces of one line, as a layout broke it; a line with no
// piece (an empty one) is still a displayed line.
void appendPieces(const QTextLayout &layout, const QString &text, QStringList &lines)
{
    if (layout.lineCount() == 0)
        lines.append(QString());
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine l = layout.lineAt(i);
        lines.append(fromShown(text.mid(l.textStart(), l.textLength())));
    }
}
} // namespace

void Memo::appendBlockPieces(const QTextBlock &block, qreal width, QStringList &lines) const
{
    const QString text = block.text();
    auto *docLayout = qobject_cast<QPlainTextDocumentLayout *>(document()->documentLayout());
    if (isVisible() && docLayout) {
        // What is on screen is the measure of what the box displays.
        docLayout->ensureBlockLayout(block);
        const QTextLayout *layout = block.layout();
        if (layout && layout->lineCount() > 0) {
            appendPieces(*layout, text, lines);
            return;
        }
    }
    QTextLayout layout(text, document()->defaultFont());
    layout.setTextOption(document()->defaultTextOption());
    layout.beginLayout();
    for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine())
        l.setLineWidth(width);
    layout.endLayout();
    appendPieces(layout, text, lines);
}

QStringList Memo::displayedLines() const
{
    QStringList lines;
    if (m_empty && document()->isEmpty())
        return lines;
    const qreal width = wrapWidth();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (const WholeLine *whole = wholeLineOf(block))
            lines.append(whole->text());
        else
            appendBlockPieces(block, width, lines);
    }
    return lines;
}

std::vector<std::string> Memo::displayedAnsiLines() const
{
    std::vector<std::string> lines;
    if (m_empty && document()->isEmpty())
        return lines;
    const qreal width = wrapWidth();
    QStringList pieces;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (const WholeLine *whole = wholeLineOf(block)) {
            lines.push_back(whole->ansi());
            continue;
        }
        pieces.clear();
        appendBlockPieces(block, width, pieces);
        for (const QString &piece : pieces)
            lines.push_back(toAnsi(piece));
    }
    return lines;
}
