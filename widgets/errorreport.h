#pragma once

#include <QString>

#include <functional>
#include <stdexcept>

// The application's one report of failures, and of the notices the program
// gives in Italian. Every event handler runs through guard(): a failure
// abandons the handler, is reported, and the program goes on.
namespace errorreport {

enum class Kind { Error, Notice };

// A failure told in the user's words, any character included (the messages
// of other exceptions are read as Windows-1252 bytes).
class Failure : public std::runtime_error {
public:
    explicit Failure(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

// The text shown for a failure's message: a full stop is added when the
// message's last character sorts after ".".
QString reportText(const QString &message);

// Shows a message box captioned with the application's name: an error box for
// a failure, a warning box for a notice.
void report(const std::exception &failure);
void tell(const QString &notice);

// Tests see reports here instead of message boxes; an empty function restores
// the boxes.
using Sink = std::function<void(Kind, const QString &)>;
void setSink(Sink sink);

template <typename Handler>
void guard(Handler &&handler)
{
    try {
        handler();
    } catch (const std::exception &failure) {
        report(failure);
    }
}

} // namespace errorreport
