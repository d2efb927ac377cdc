#include "combobox.h"

#include "captionorder.h"
#include "comboboxaccessible.h"
#include "controlplacement.h"

#include <QAccessible>
#include <QCompleter>
#include <QLineEdit>
#include <QListView>
#include <QStringListModel>

#include <algorithm>
#include <limits>

ComboBox::ComboBox(QWidget *parent, const char *name, QRect geometry, int tabIndex, Order order)
    : QComboBox(parent), m_model(new QStringListModel(this)), m_order(order)
{
    ComboBoxAccessible::install();
    controlplacement::place(this, name, geometry);
    controlplacement::setTabIndex(this, tabIndex);
    setEditable(true);
    setModel(m_model);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    lineEdit()->setMaxLength(std::numeric_limits<int>::max());
    // Leaving the box with a typed text equal to an entry would otherwise
    // select that entry and report it as a pick.
    disconnect(lineEdit(), &QLineEdit::editingFinished, this, nullptr);
    // Sizes come from the design, never from measuring every entry.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    if (auto *list = qobject_cast<QListView *>(view()))
        list->setUniformItemSizes(true);
    connect(this, &QComboBox::activated, this, &ComboBox::click);
}

bool ComboBox::event(QEvent *event)
{
    // By now the window has given the box its name or its label: the text
    // line inside, which a screen reader also enters, takes the same name.
    if (event->type() == QEvent::Polish) {
        if (QAccessibleInterface *self = QAccessible::queryAccessibleInterface(this))
            lineEdit()->setAccessibleName(self->text(QAccessible::Name));
    }
    return QComboBox::event(event);
}

void ComboBox::enableTypeToFind()
{
    auto *finder = new QCompleter(m_model, this);
    finder->setCompletionMode(QCompleter::PopupCompletion);
    finder->setFilterMode(Qt::MatchContains);
    finder->setCaseSensitivity(Qt::CaseInsensitive);
    finder->setMaxVisibleItems(12);
    // QComboBox turns a choice in the list into a pick of that entry.
    setCompleter(finder);
    if (auto *list = qobject_cast<QListView *>(finder->popup()))
        list->setUniformItemSizes(true);
}

void ComboBox::setText(const QString &text)
{
    setEditText(text);
    lineEdit()->setCursorPosition(0);
}

// QComboBox selects the first entry when a list fills while none is
// selected; a list change here leaves the selection and the text alone.
template <typename Change>
void ComboBox::changeList(Change &&change)
{
    const QString text = currentText();
    const bool noneSelected = currentIndex() < 0;
    change();
    if (noneSelected || currentIndex() < 0) {
        setCurrentIndex(-1);
        setEditText(text);
    }
}

void ComboBox::clearList()
{
    changeList([this] { m_model->setStringList({}); });
}

void ComboBox::appendItem(const QString &item)
{
    changeList([this, &item] {
        const QStringList &list = m_model->stringList();
        int row = static_cast<int>(list.size());
        if (m_order == Order::Sorted)
            row = static_cast<int>(std::upper_bound(list.begin(), list.end(), item, captionLess) - list.begin());
        m_model->insertRows(row, 1);
        m_model->setData(m_model->index(row), item);
    });
}

void ComboBox::setItems(QStringList items)
{
    if (m_order == Order::Sorted)
        std::stable_sort(items.begin(), items.end(), captionLess);
    changeList([this, &items] { m_model->setStringList(std::move(items)); });
}
