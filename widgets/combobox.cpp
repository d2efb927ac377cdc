#include "combobox.h"

#include "ansitext.h"
#include "captionorder.h"
#include "comboboxaccessible.h"
#include "controlplacement.h"
#include "linevalue.h"
#include "longtext.h"

#include <QAbstractListModel>
#include <QAccessible>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>

#include <algorithm>
#include <limits>

namespace {
// An entry this long is kept as a string of its own, which a pick shares
// with the box instead of copying it.
constexpr qsizetype kOwnString = longtext::kShownInBox;
// Shorter entries are written into blocks of this many characters, which
// never move: a growing list copies nothing.
constexpr qsizetype kBlock = qsizetype{1} << 20;
constexpr qsizetype kFirstBlock = qsizetype{1} << 12;
static_assert(kOwnString <= kBlock);
} // namespace

ComboBoxEntries::ComboBoxEntries(std::shared_ptr<const AnsiTexts> texts)
    : m_ansi(std::move(texts)), m_ansiOnly(m_ansi != nullptr)
{}

void ComboBoxEntries::reserve(qsizetype entries)
{
    m_entries.reserve(static_cast<std::size_t>(entries));
}

qsizetype ComboBoxEntries::count() const
{
    return m_ansiOnly ? static_cast<qsizetype>(m_ansi->size()) : static_cast<qsizetype>(m_entries.size());
}

ComboBoxEntries::Entry ComboBoxEntries::entry(qsizetype row) const
{
    if (m_ansiOnly)
        return {kAnsi, row, static_cast<qsizetype>((*m_ansi)[static_cast<std::size_t>(row)].size())};
    return m_entries[static_cast<std::size_t>(row)];
}

// An entry of another kind joins a list of texts: each text gets its Entry.
void ComboBoxEntries::spellOut()
{
    if (!m_ansiOnly)
        return;
    m_entries.reserve(m_ansi->size() + 1);
    for (std::size_t i = 0; i < m_ansi->size(); ++i)
        m_entries.push_back({kAnsi, static_cast<qsizetype>(i), static_cast<qsizetype>((*m_ansi)[i].size())});
    m_ansiOnly = false;
}

char16_t *ComboBoxEntries::add(qsizetype size)
{
    spellOut();
    Entry entry{0, 0, size};
    if (size > kOwnString) {
        m_blocks.append(QString(size, Qt::Uninitialized));
        entry.block = m_blocks.size() - 1;
    } else {
        const qsizetype filling = m_filling < 0 ? 0 : m_blocks.at(m_filling).size();
        if (m_filling < 0 || m_used + size > filling) {
            // A short list takes little; a long one soon fills whole blocks.
            m_blocks.append(QString(std::max(size, std::clamp(2 * filling, kFirstBlock, kBlock)), Qt::Uninitialized));
            m_filling = m_blocks.size() - 1;
            m_used = 0;
        }
        entry.block = m_filling;
        entry.at = m_used;
        m_used += size;
    }
    m_entries.push_back(entry);
    return reinterpret_cast<char16_t *>(m_blocks[entry.block].data() + entry.at);
}

void ComboBoxEntries::insert(qsizetype row, const QString &entry)
{
    spellOut();
    if (entry.size() > kOwnString) {
        m_blocks.append(entry);
        m_entries.push_back({m_blocks.size() - 1, 0, entry.size()});
    } else {
        std::copy(entry.begin(), entry.end(), reinterpret_cast<QChar *>(add(entry.size())));
    }
    const Entry placed = m_entries.back();
    m_entries.pop_back();
    m_entries.insert(m_entries.begin() + row, placed);
}

QString ComboBoxEntries::at(qsizetype row) const
{
    const Entry found = entry(row);
    if (found.block == kAnsi)
        return fromAnsi((*m_ansi)[static_cast<std::size_t>(found.at)]);
    const QString &block = m_blocks.at(found.block);
    if (found.size > kOwnString)
        return block;
    return QString(block.constData() + found.at, found.size);
}

qsizetype ComboBoxEntries::size(qsizetype row) const
{
    return entry(row).size;
}

QString ComboBoxEntries::start(qsizetype row, qsizetype limit) const
{
    const Entry found = entry(row);
    if (found.block == kAnsi) {
        // One character a byte, none half of a pair.
        const std::string_view bytes = (*m_ansi)[static_cast<std::size_t>(found.at)];
        return fromAnsi(bytes.substr(0, static_cast<std::size_t>(std::min(limit, found.size))));
    }
    const QStringView whole = QStringView(m_blocks.at(found.block)).sliced(found.at, found.size);
    const qsizetype shown = longtext::shownLength(whole, limit);
    if (shown == whole.size())
        return at(row);
    return whole.first(shown).toString();
}

std::optional<std::string_view> ComboBoxEntries::ansi(qsizetype row) const
{
    const Entry found = entry(row);
    if (found.block != kAnsi)
        return std::nullopt;
    return (*m_ansi)[static_cast<std::size_t>(found.at)];
}

// The entries, kept whole; the text of an entry is made when it is asked
// for. A list lays out what it shows of every entry it draws, so a long
// entry is listed cut (with an ellipsis), and a pick puts in the box only
// the start that the box shows.
class ComboBoxItems : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_items.count());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_items.count())
            return {};
        if (role == Qt::DisplayRole) {
            QString listed = m_items.start(index.row(), longtext::kShownInList);
            if (listed.size() < m_items.size(index.row()))
                listed.append(QChar(u'\x2026'));
            return listed;
        }
        if (role == Qt::EditRole)
            return m_items.start(index.row(), longtext::kShownInBox);
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        const Qt::ItemFlags flags = QAbstractListModel::flags(index);
        return m_holdingBack ? flags & ~Qt::ItemIsEnabled : flags;
    }

    const ComboBoxEntries &items() const { return m_items; }
    QString item(int row) const { return row >= 0 && row < m_items.count() ? m_items.at(row) : QString(); }

    // While the list changes in a box with nothing selected, no entry is
    // enabled: Qt then selects none by itself, and the box's line does not
    // show an entry for a moment (which a screen reader would read out).
    void holdBack(bool hold) { m_holdingBack = hold; }

    void setItems(ComboBoxEntries items)
    {
        beginResetModel();
        if (m_holdingBack && items.count() > 0) {
            // After a reset the box looks through the entries for an enabled
            // one to select, every one of a list held back: the list comes
            // in as rows added to an empty one instead.
            m_items = ComboBoxEntries();
            endResetModel();
            beginInsertRows({}, 0, static_cast<int>(items.count() - 1));
            m_items = std::move(items);
            endInsertRows();
            return;
        }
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
    ComboBoxEntries m_items;
    bool m_holdingBack = false;
};

ComboBox::ComboBox(QWidget *parent, const char *name, QRect geometry, int tabIndex, Order order)
    : QComboBox(parent), m_items(new ComboBoxItems(this)), m_order(order)
{
    ComboBoxAccessible::install();
    controlplacement::place(this, name, geometry);
    controlplacement::setTabIndex(this, tabIndex);
    setEditable(true);
    // Never drawn in a box one types in; with it, Qt selects no entry by
    // itself when rows come into a list where none is selected.
    setPlaceholderText(QStringLiteral(" "));
    setModel(m_items);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    lineEdit()->setMaxLength(std::numeric_limits<int>::max());
    m_value = new LineValue(lineEdit());
    // A pick has just put the shown start of the entry in the box.
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0)
            return;
        const ComboBoxEntries &items = m_items->items();
        if (const std::optional<std::string_view> bytes = items.ansi(index))
            m_value->adoptAnsi(items.ansiOwner(), *bytes);
        else
            m_value->adopt(items.at(index));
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
    connect(this, &QComboBox::activated, this, &ComboBox::picked);
}

bool ComboBox::event(QEvent *event)
{
    // By now the window has given the box its name or its label: the
    // drop-down list, which takes the focus while it is open, is announced
    // by the same name. The text line inside stays unnamed, so an empty box
    // reads as empty.
    if (event->type() == QEvent::Polish) {
        if (QAccessibleInterface *self = QAccessible::queryAccessibleInterface(this))
            view()->setAccessibleName(self->text(QAccessible::Name));
    }
    return QComboBox::event(event);
}

void ComboBox::enableTypeToFind()
{
    m_finder = new QCompleter(m_items, this);
    m_finder->setCompletionMode(QCompleter::PopupCompletion);
    m_finder->setFilterMode(Qt::MatchContains);
    m_finder->setCaseSensitivity(Qt::CaseInsensitive);
    m_finder->setMaxVisibleItems(12);
    // QComboBox turns a choice in the list into a pick of that entry.
    setCompleter(m_finder);
    if (auto *list = qobject_cast<QListView *>(m_finder->popup()))
        list->setUniformItemSizes(true);
    // Typing brings the finder back; QLineEdit asks it to filter just after
    // reporting the edit.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        if (m_finder && !lineEdit()->completer()) {
            m_finder->setWidget(this);
            lineEdit()->setCompleter(m_finder);
        }
    });
    stopFinding();
}

// QComboBox has its finder filter every entry again for each text it puts
// in the box (on 100,000 titles that is tens of milliseconds a pick): until
// the user types again, the finder is left out.
void ComboBox::stopFinding()
{
    if (!m_finder || !lineEdit()->completer())
        return;
    m_finder->popup()->hide();
    lineEdit()->setCompleter(nullptr);
}

void ComboBox::setItemIndex(int index)
{
    stopFinding();
    setCurrentIndex(index);
}

void ComboBox::showPopup()
{
    stopFinding();
    QComboBox::showPopup();
}

void ComboBox::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        stopFinding();
        break;
    default:
        break;
    }
    QComboBox::keyPressEvent(event);
}

#if QT_CONFIG(wheelevent)
void ComboBox::wheelEvent(QWheelEvent *event)
{
    stopFinding();
    QComboBox::wheelEvent(event);
}
#endif

QString ComboBox::text() const
{
    return m_value->value();
}

void ComboBox::setText(const QString &text)
{
    // A long text equal to the entry picked shares that entry's memory.
    QString value = text;
    const int index = currentIndex();
    if (text.size() > longtext::kShownInBox && index >= 0 && !m_items->items().ansi(index)) {
        const QString picked = m_items->item(index);
        if (picked == text)
            value = picked;
    }
    stopFinding();
    m_value->set(value);
    lineEdit()->setCursorPosition(0);
}

void ComboBox::setAnsiText(std::string_view bytes)
{
    stopFinding();
    const int index = currentIndex();
    if (static_cast<qsizetype>(bytes.size()) > longtext::kShownInBox && index >= 0) {
        // A long text that is the entry picked shares that entry's memory.
        const ComboBoxEntries &items = m_items->items();
        const std::optional<std::string_view> entry = items.ansi(index);
        const QString picked = entry ? QString() : items.at(index);
        if (entry && *entry == bytes)
            m_value->setAnsi(*entry, items.ansiOwner());
        else if (!entry && readsAs(bytes, picked))
            m_value->set(picked);
        else
            m_value->setAnsi(bytes);
    } else {
        m_value->setAnsi(bytes);
    }
    lineEdit()->setCursorPosition(0);
}

std::string ComboBox::ansiText() const
{
    return m_value->ansiValue();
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
    stopFinding();
    const QString text = this->text();
    const bool noneSelected = currentIndex() < 0;
    m_items->holdBack(noneSelected);
    change();
    m_items->holdBack(false);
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
        const ComboBoxEntries &list = m_items->items();
        qsizetype row = list.count();
        if (m_order == Order::Sorted) {
            // After every entry that does not sort after it.
            qsizetype first = 0;
            while (first < row) {
                const qsizetype middle = first + (row - first) / 2;
                if (captionLess(item, list.at(middle)))
                    row = middle;
                else
                    first = middle + 1;
            }
        }
        m_items->insertItem(static_cast<int>(row), item);
    });
}

void ComboBox::setItems(QStringList items)
{
    if (m_order == Order::Sorted)
        std::stable_sort(items.begin(), items.end(), captionLess);
    ComboBoxEntries entries;
    entries.reserve(items.size());
    for (const QString &item : std::as_const(items))
        entries.insert(entries.count(), item);
    changeList([this, &entries] { m_items->setItems(std::move(entries)); });
}

void ComboBox::setItems(ComboBoxEntries items)
{
    if (m_order == Order::Sorted) {
        QStringList list;
        for (qsizetype i = 0; i < items.count(); ++i)
            list.append(items.at(i));
        setItems(std::move(list));
        return;
    }
    changeList([this, &items] { m_items->setItems(std::move(items)); });
}
