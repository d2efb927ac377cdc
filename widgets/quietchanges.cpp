#include "quietchanges.h"

#include <QAccessible>
#include <QApplication>
#include <QWidget>

namespace {

int g_depth = 0;
QAccessible::UpdateHandler g_previous = nullptr;

bool isTextChange(QAccessible::Event type)
{
    switch (type) {
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
    case QAccessible::TextCaretMoved:
    case QAccessible::TextSelectionChanged:
        return true;
    default:
        return false;
    }
}

// The focused box, and a box inside it or around it (a combo box's line).
bool holdsTheFocus(QObject *object)
{
    QWidget *focus = QApplication::focusWidget();
    auto *widget = qobject_cast<QWidget *>(object);
    if (!focus || !widget)
        return false;
    return widget == focus || widget->isAncestorOf(focus) || focus->isAncestorOf(widget);
}

void tellUnlessQuiet(QAccessibleEvent *event)
{
    if (isTextChange(event->type()) && !holdsTheFocus(event->object()))
        return;
    if (g_previous) {
        g_previous(event);
        return;
    }
    // Qt's own path to the platform runs only while no handler is set.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(tellUnlessQuiet);
}

} // namespace

QuietTextChanges::QuietTextChanges()
{
    if (g_depth++ == 0)
        g_previous = QAccessible::installUpdateHandler(tellUnlessQuiet);
}

QuietTextChanges::~QuietTextChanges()
{
    if (--g_depth == 0)
        QAccessible::installUpdateHandler(g_previous);
}
