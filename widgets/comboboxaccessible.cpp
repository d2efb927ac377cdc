#include "comboboxaccessible.h"

#include "combobox.h"

#include <QAbstractItemView>
#include <QLineEdit>

namespace {

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (className == QLatin1String("ComboBox") && object && object->isWidgetType())
        return new ComboBoxAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

ComboBoxAccessible::ComboBoxAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::ComboBox)
{
}

ComboBox *ComboBoxAccessible::comboBox() const
{
    return static_cast<ComboBox *>(widget());
}

QString ComboBoxAccessible::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name: {
        if (!comboBox()->accessibleName().isEmpty())
            return comboBox()->accessibleName();
        const auto labels = relations(QAccessible::Label);
        for (const auto &label : labels) {
            const QString name = label.first->text(QAccessible::Name);
            if (!name.isEmpty())
                return name;
        }
        return {};
    }
    case QAccessible::Value:
        // What the box shows: a text too long to show is read by its start.
        return comboBox()->lineEdit()->text();
    default:
        return QAccessibleWidget::text(t);
    }
}

QAccessible::State ComboBoxAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = true;
    s.expandable = true;
    s.expanded = comboBox()->view() && comboBox()->view()->isVisible();
    return s;
}

QStringList ComboBoxAccessible::actionNames() const
{
    return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
}

void ComboBoxAccessible::doAction(const QString &actionName)
{
    if (actionName == showMenuAction())
        comboBox()->showPopup();
    else
        QAccessibleWidget::doAction(actionName);
}

void ComboBoxAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}
