#pragma once

#include <QPlainTextEdit>
#include <QStringList>
#include <QTextBlock>

#include <string>
#include <string_view>
#include <vector>

// A multi-line text box that wraps long lines at its width. Lines are counted
// as the box displays them: a wrapped line counts once per displayed piece,
// whether or not the window has been shown yet. A line too long to lay out
// quickly is shown by its start and an ellipsis, and counts (and is given
// back) as one whole line while it is not edited. Read-only, it can still be
// read with the keyboard's caret.
class Memo : public QPlainTextEdit {
    Q_OBJECT
public:
    Memo(QWidget *parent, const char *name, QRect geometry, int tabIndex, bool readOnly = false);

    // Empties the box.
    void clearLines();
    // Appends one line of text at the end.
    void appendLine(const QString &line);
    // Replaces the content with these lines.
    void setLines(const QStringList &lines);
    // The same for lines of Windows-1252 bytes: a long one is kept as its
    // bytes, half the room of its text.
    void setAnsiLines(const std::vector<std::string_view> &lines);

    // The displayed lines, in order.
    QStringList displayedLines() const;
    // The same as Windows-1252 bytes (a character without one as '?'): a
    // long line kept as its bytes is handed out as they are.
    std::vector<std::string> displayedAnsiLines() const;
    int lineCount() const { return static_cast<int>(displayedLines().size()); }
    QString line(int i) const { return displayedLines().value(i); }

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    qreal wrapWidth() const;
    void appendBlockPieces(const QTextBlock &block, qreal width, QStringList &lines) const;
    bool m_empty = true;
};
