#pragma once

#include <QComboBox>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ComboBoxItems;
class QCompleter;
class LineValue;

// The entries of a long list (a catalogue's titles): written one after
// another into large blocks of text, or left as the Windows-1252 texts of a
// list that others keep, each made text when asked for. A list of a million
// entries then costs about what its characters do, not a string each.
class ComboBoxEntries {
public:
    using AnsiTexts = std::vector<std::string_view>;

    ComboBoxEntries() = default;
    // Entries that are the texts of that list, which they keep alive.
    explicit ComboBoxEntries(std::shared_ptr<const AnsiTexts> texts);

    void reserve(qsizetype entries);
    qsizetype count() const;
    // Entry row, whole.
    QString at(qsizetype row) const;
    // Its length in characters.
    qsizetype size(qsizetype row) const;
    // Its start that a box showing at most limit characters shows.
    QString start(qsizetype row, qsizetype limit) const;
    // Its bytes, when it is one of the Windows-1252 texts; what keeps them.
    std::optional<std::string_view> ansi(qsizetype row) const;
    std::shared_ptr<const void> ansiOwner() const { return m_ansi; }
    void insert(qsizetype row, const QString &entry);

private:
    // Where an entry is: in a block shared by many, or (when too long for a
    // box to show whole) a block of its own, shared with the box that shows
    // it; or, with block kAnsi, text number at of the Windows-1252 list.
    struct Entry {
        qsizetype block;
        qsizetype at;
        qsizetype size;
    };
    static constexpr qsizetype kAnsi = -1;

    Entry entry(qsizetype row) const;
    void spellOut();
    // Room for a new last entry of size characters, for the caller to fill in.
    char16_t *add(qsizetype size);

    std::shared_ptr<const AnsiTexts> m_ansi;
    bool m_ansiOnly = false; // the entries are the list's texts, no Entry made for them
    QList<QString> m_blocks;
    qsizetype m_filling = -1; // the block short entries go into, m_used of it taken
    qsizetype m_used = 0;
    std::vector<Entry> m_entries;
};

// A one-line text box with a drop-down list. Typing never adds entries and
// never changes what was typed; only a pick from the list with the mouse or
// the keyboard raises picked(). Entries and text of any length are kept
// whole; the list shows a long entry cut, the box a long text by its start.
class ComboBox : public QComboBox {
    Q_OBJECT
public:
    enum class Order { AsAdded, Sorted };

    ComboBox(QWidget *parent, const char *name, QRect geometry, int tabIndex, Order order = Order::AsAdded);

    // The whole text, also where only its start is shown.
    QString text() const;
    // Shows the text from its start, as a box just filled is read.
    void setText(const QString &text);
    // The same for Windows-1252 bytes: a long text is kept as its bytes
    // (see LineValue), or shares the entry picked that it reads as.
    void setAnsiText(std::string_view bytes);
    std::string ansiText() const;

    // Typing part of an entry (in any case, anywhere in it) offers the
    // matching entries in a list; choosing one there is a pick. Typing alone
    // picks nothing and leaves the typed text as it is. Only typing makes
    // the list of matches be looked for again.
    void enableTypeToFind();

    // Empties the list; the text in the box stays.
    void clearList();
    void appendItem(const QString &item);
    // Replaces the whole list at once (large lists go in as one change).
    void setItems(QStringList items);
    void setItems(ComboBoxEntries items);
    // The whole entry (itemText() gives what a pick puts in the box).
    QString item(int index) const;

    // -1 means no entry is selected. Setting it raises no picked().
    int itemIndex() const { return currentIndex(); }
    void setItemIndex(int index);

    void showPopup() override;

signals:
    void picked();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
#if QT_CONFIG(wheelevent)
    void wheelEvent(QWheelEvent *event) override;
#endif

private:
    void stopFinding();

    template <typename Change>
    void changeList(Change &&change);

    ComboBoxItems *m_items;
    LineValue *m_value;
    QCompleter *m_finder = nullptr;
    Order m_order;
};
