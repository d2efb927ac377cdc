#include "combobox.h"

#include "captionorder.h"
#include "comboboxaccessible.h"
#include "controlplacement.h"
#include "linevalue.h"
#include "longtext.h"

#include <QAbstractListModel>
#include <QAccessible>
#include <QCompleter>
#include <QLineEdit>
#include <QListView>

#include <algorithm>
#include <limits>

// The entries, kept whole. A list lays out what it shows of every entry it
// draws, so a long entry is listed cut (with an ellipsis), and a pick puts in
// the box only the start that the box shows.
class ComboBoxItems : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_items.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_items.size())
            return {};
        const QString &item = m_items.at(index.row());
        if (role == Qt::DisplayRole) {
            const qsizetype listed = longtext::shownLength(item, longtext::kShownInList);
            if (listed == item.size())
                return item;
            return QString(item.left(listed) + QChar(u'\x2026'));
        }
        if (role == Qt::EditRole)
            return item.left(longtext::shownLength(item, longtext::kShownInBox));
        return {};
    }

    const QStringList &items() const { return m_items; }
    QString item(int row) const { return m_items.value(row); }

    void setItems(QStringList items)
    {
        beginResetModel();
        m_items = std::move(items);
        endResetModel();
    }

    void insertItem(int row, const QString &item)
    {
        beginInsertRows({}, row, row);
        m_items.insert(row, item);
        endInsertRows();
    }

private:
    QStringList m_items;
};

ComboBox::ComboBox(QWidget *parent, const char *name, QRect geometry, int tabIndex, Order order)
    : QComboBox(parent), m_items(new ComboBoxItems(this)), m_order(order)
{
    ComboBoxAccessible::install();
    controlplacement::place(this, name, geometry);
    controlplacement::setTabIndex(this, tabIndex);
    setEditable(true);
    setModel(m_items);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    lineEdit()->setMaxLength(std::numeric_limits<int>::max());
    m_value = new LineValue(lineEdit());
    // A pick has just put the shown start of the entry in the box.
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            m_value->adopt(m_items->item(index));
    });
    // Leaving the box with a typed text equal to an entry would otherwise
    // select that entry and report it as a pick.
    disconnect(lineEdit(), &QLineEdit::editingFinished, this, nullptr);
    // Sizes come from the design, never from measuring every entry.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    if (auto *list = qobject_cast<QListView *>(view()))
        list->setUniformItemSizes(true);
    // An entry wider than the list is read from its start, as a cut title is.
    view()->setTextElideMode(Qt::ElideRight);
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
    auto *finder = new QCompleter(m_items, this);
    finder->setCompletionMode(QCompleter::PopupCompletion);
    finder->setFilterMode(Qt::MatchContains);
    finder->setCaseSensitivity(Qt::CaseInsensitive);
    finder->setMaxVisibleItems(12);
    // QComboBox turns a choice in the list into a pick of that entry.
    setCompleter(finder);
    if (auto *list = qobject_cast<QListView *>(finder->popup()))
        list->setUniformItemSizes(true);
}

QString ComboBox::text() const
{
    return m_value->value();
}

void ComboBox::setText(const QString &text)
{
    // A long text equal to the entry picked shares that entry's memory.
    QString value = text;
    if (text.size() > longtext::kShownInBox && currentIndex() >= 0) {
        const QString picked = m_items->item(currentIndex());
        if (picked == text)
            value = picked;
    }
    m_value->set(value);
    lineEdit()->setCursorPosition(0);
}

QString ComboBox::item(int index) const
{
    return m_items->item(index);
}

// QComboBox selects the first entry when a list fills while none is
// selected; a list change here leaves the selection and the text alone.
template <typename Change>
void ComboBox::changeList(Change &&change)
{
    const QString text = this->text();
    const bool noneSelected = currentIndex() < 0;
    change();
    if (noneSelected || currentIndex() < 0) {
        setCurrentIndex(-1);
        m_value->set(text);
    }
}

void ComboBox::clearList()
{
    changeList([this] { m_items->setItems({}); });
}

void ComboBox::appendItem(const QString &item)
{
    changeList([this, &item] {
        const QStringList &list = m_items->items();
        int row = static_cast<int>(list.size());
        if (m_order == Order::Sorted)
            row = static_cast<int>(std::upper_bound(list.begin(), list.end(), item, captionLess) - list.begin());
        m_items->insertItem(row, item);
    });
}

void ComboBox::setItems(QStringList items)
{
    if (m_order == Order::Sorted)
        std::stable_sort(items.begin(), items.end(), captionLess);
    changeList([this, &items] { m_items->setItems(std::move(items)); });
}
