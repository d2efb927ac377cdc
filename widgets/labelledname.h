#pragma once

#include <QAccessibleWidget>
#include <QWidget>

// The name a screen reader gives a control that has no caption of its own:
// the accessible name set on it, else the text of the label that names it.
inline QString labelledName(const QAccessibleWidget &control, const QWidget *widget)
{
    if (!widget->accessibleName().isEmpty())
        return widget->accessibleName();
    const auto labels = control.relations(QAccessible::Label);
    for (const auto &label : labels) {
        const QString name = label.first->text(QAccessible::Name);
        if (!name.isEmpty())
            return name;
    }
    return {};
}
