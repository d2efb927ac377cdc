#include "errorreport.h"

#include "ansitext.h"
#include "errors.h"

#include <QApplication>
#include <QMessageBox>

namespace errorreport {
namespace {
Sink &sink()
{
    static Sink s;
    return s;
}

void show(Kind kind, const QString &text)
{
    if (sink()) {
        sink()(kind, text);
        return;
    }
    QMessageBox box(kind == Kind::Error ? QMessageBox::Critical : QMessageBox::Warning,
                    QCoreApplication::applicationName(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}
} // namespace

QString reportText(const QString &message)
{
    if (!message.isEmpty() && message.back() > QChar(u'.'))
        return message + u'.';
    return message;
}

void report(const std::exception &failure)
{
    // Messages of the catalogue's routines are Windows-1252 bytes (a
    // conversion error quotes the line it could not read).
    const auto *own = dynamic_cast<const unitfile::Error *>(&failure);
    show(Kind::Error, reportText(own ? fromAnsi(own->message()) : fromAnsi(failure.what())));
}

void tell(const QString &notice)
{
    show(Kind::Notice, notice);
}

void setSink(Sink s)
{
    sink() = std::move(s);
}

} // namespace errorreport
