#include "errorreport.h"

#include "ansitext.h"
#include "errors.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QMessageBox>

namespace errorreport {
namespace {

// A report is announced as an alert as soon as it opens. Its text is the
// value, for readers that look there; a reader already speaks the text of
// the box's label, so the description stays empty: it would say it twice.
class ReportAccessible : public QAccessibleWidget {
public:
    explicit ReportAccessible(QMessageBox *box) : QAccessibleWidget(box, QAccessible::AlertMessage) {}

    QString text(QAccessible::Text t) const override
    {
        const auto *box = static_cast<const QMessageBox *>(widget());
        switch (t) {
        case QAccessible::Name:
            return box->windowTitle();
        case QAccessible::Description:
            return QString();
        case QAccessible::Value: {
            QString all = box->text();
            if (!box->informativeText().isEmpty())
                all += u'\n' + box->informativeText();
            return all;
        }
        default:
            return QAccessibleWidget::text(t);
        }
    }
};

QAccessibleInterface *reportFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("QMessageBox"))
        return new ReportAccessible(static_cast<QMessageBox *>(object));
    return nullptr;
}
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
    static const bool accessible = [] {
        QAccessible::installFactory(reportFactory);
        return true;
    }();
    (void)accessible;
    QMessageBox box(kind == Kind::Error ? QMessageBox::Critical : QMessageBox::Warning,
                    QCoreApplication::applicationName(), text, QMessageBox::Ok, QApplication::activeWindow());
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
    if (const auto *told = dynamic_cast<const Failure *>(&failure)) {
        show(Kind::Error, reportText(told->text()));
        return;
    }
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
