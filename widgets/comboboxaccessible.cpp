/*
 * Gives screen readers their view of a ComboBox and of the text line inside it. Qt calls the
 * factory when it needs an interface for an object, and the factory picks the class by class name
 * and parent. The box's interface reads the live widgets on each call and keeps no state of its
 * own, while the line's interface asks the box's for its name, so both are announced alike.
 * install() has to run before Qt can use either of them.
 */
#include "comboboxaccessible.h"

#include "combobox.h"
#include "labelledname.h"

#include <QAbstractItemView>
#include <QLineEdit>

namespace {

// Qt tries an object's class name and then those of its base classes, so returning null leaves the
// object to other factories or to a base class's interface.
QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (className == QLatin1String("ComboBox") && object && object->isWidgetType())
        return new ComboBoxAccessible(static_cast<QWidget *>(object));
    // The parent check limits this to lines sitting directly in a ComboBox; comboBox() in the
    // line's interface casts the parent unchecked and relies on it.
    if (className == QLatin1String("QLineEdit") && object && qobject_cast<ComboBox *>(object->parent()))
        return new ComboBoxLineAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

ComboBoxAccessible::ComboBoxAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::ComboBox)
{}

ComboBox *ComboBoxAccessible::comboBox() const
{
    return static_cast<ComboBox *>(widget());
}

QString ComboBoxAccessible::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name:
        return labelledName(*this, comboBox());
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

// As Qt's own combo boxes: the list first, then the text line.
int ComboBoxAccessible::childCount() const
{
    return 2;
}

// The numbering must agree with indexOfChild(): 0 is the list, 1 the line, and another index gives
// null.
QAccessibleInterface *ComboBoxAccessible::child(int index) const
{
    if (index == 0 && comboBox()->view())
        return QAccessible::queryAccessibleInterface(comboBox()->view());
    if (index == 1)
        return QAccessible::queryAccessibleInterface(comboBox()->lineEdit());
    return nullptr;
}

int ComboBoxAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child)
        return -1;
    if (child->object() == comboBox()->view())
        return 0;
    if (child->object() == comboBox()->lineEdit())
        return 1;
    return -1;
}

QAccessibleInterface *ComboBoxAccessible::childAt(int x, int y) const
{
    QLineEdit *line = comboBox()->lineEdit();
    // Screen readers ask in screen coordinates, so the line's rectangle is mapped first. A line of
    // 80 by 20 at (100, 50) answers for x 100 to 179 and y 50 to 69.
    const QRect onScreen(line->mapToGlobal(QPoint(0, 0)), line->size());
    return onScreen.contains(x, y) ? child(1) : nullptr;
}

// While the list is open the reader follows its highlighted entry.
QAccessibleInterface *ComboBoxAccessible::focusChild() const
{
    QAbstractItemView *list = comboBox()->view();
    if (list && list->isVisible()) {
        if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(list)) {
            if (QAccessibleInterface *item = iface->focusChild())
                return item;
            // With no entry highlighted the open list itself is reported.
            return iface;
        }
    }
    return nullptr;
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

ComboBoxLineAccessible::ComboBoxLineAccessible(QWidget *widget) : TextBoxAccessible(widget)
{}

ComboBox *ComboBoxLineAccessible::comboBox() const
{
    return static_cast<ComboBox *>(widget()->parent());
}

QString ComboBoxLineAccessible::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name:
        if (comboBox()->lineEdit()->text().isEmpty())
            return {};
        if (QAccessibleInterface *box = QAccessible::queryAccessibleInterface(comboBox()))
            return box->text(QAccessible::Name);
        return {};
    case QAccessible::Description:
        return comboBox()->accessibleDescription();
    default:
        return TextBoxAccessible::text(t);
    }
}

void ComboBoxAccessible::install()
{
    // A static local is initialised once, so repeated calls add the factory a single time.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}
