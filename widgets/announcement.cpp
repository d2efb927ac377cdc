/*
 * Keeps one tiny child widget per window and shows it afresh with each new text; an accessibility
 * factory gives that widget the Notification role and its accessible name as text.
 */
#include "announcement.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace announcement {
namespace {

constexpr const char *kObjectName = "announcement";

class Notice : public QWidget {
public:
    explicit Notice(QWidget *window) : QWidget(window)
    {
        setObjectName(QString::fromLatin1(kObjectName));
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(0, 0, 1, 1);
    }
};

class NoticeAccessible : public QAccessibleWidget {
public:
    explicit NoticeAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Notification) {}

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? widget()->accessibleName() : QString();
    }
};

QAccessibleInterface *factory(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    // Notice has no Q_OBJECT, so its meta-object is QWidget's and qobject_cast could not tell it
    // apart; dynamic_cast can.
    if (widget && widget->objectName() == QLatin1String(kObjectName) && dynamic_cast<Notice *>(widget))
        return new NoticeAccessible(widget);
    return nullptr;
}

} // namespace

void announce(QWidget *window, const QString &text)
{
    // The static's initialiser runs once, so repeated calls do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
    Notice *notice = nullptr;
    for (QObject *child : window->children()) {
        if ((notice = dynamic_cast<Notice *>(child)))
            break;
    }
    if (!notice)
        notice = new Notice(window);
    // Appearing again is what makes a reader speak it again.
    notice->hide();
    // Set while the notice is hidden, so the new text is in place when it appears.
    notice->setAccessibleName(text);
    notice->show();
}

} // namespace announcement
