/*
 * Serves a search's outcome to a view as a flat table of two columns. A row leads through unitAt()
 * to a record number, and that number to the title or place in the shared text. Text, words and
 * numbers belong to one search, so setResults() replaces them together.
 */
#include "searchresults.h"

#include "ansitext.h"
#include "fieldtable.h"
#include "longtext.h"
#include "unitformat.h"

QString shownTitle(const std::string &title)
{
    // A title line has no length limit: only what a list can show is decoded.
    const auto limit = static_cast<std::size_t>(longtext::kShownInList);
    QString text = fromAnsi(std::string_view(title).substr(0, limit));
    if (title.size() > limit)
        text += QChar(u'\x2026');
    // Tested on the whole title, not the cut: a long title that only starts with blanks keeps its
    // cut text.
    if (unitfile::isBlank(title))
        return QString::fromUtf8(unitfile::kUntitled);
    return text;
}

SearchResults::SearchResults(QObject *parent) : QAbstractTableModel(parent)
{}

void SearchResults::setResults(std::shared_ptr<const unitfile::SearchText> text, std::vector<std::string> words,
                               std::vector<int> units)
{
    // The reset makes views drop their current row, so the search window selects row 0 again
    // afterwards.
    beginResetModel();
    m_text = std::move(text);
    m_words = std::move(words);
    m_units = std::move(units);
    endResetModel();
}

int SearchResults::unitAt(int row) const
{
    // With 3 units rows 0 to 2 pass; an invalid index has row -1 and gives -1.
    return row >= 0 && static_cast<std::size_t>(row) < m_units.size() ? m_units[static_cast<std::size_t>(row)] : -1;
}

QString SearchResults::foundInText(int k) const
{
    if (!m_text)
        return {};
    // Takes a record number, not a row, and searches anew at each call.
    const int where = m_text->foundIn(k, m_words);
    if (where < 0)
        return {};
    return QString::fromStdString(unitfile::placeCaption(where));
}

int SearchResults::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_units.size());
}

int SearchResults::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant SearchResults::data(const QModelIndex &index, int role) const
{
    const int k = unitAt(index.row());
    if (k < 0 || !m_text || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    if (index.column() == 0)
        return shownTitle(m_text->title(k));
    return foundInText(k);
}

QVariant SearchResults::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? QStringLiteral("Titolo") : QString::fromUtf8(unitfile::kFoundInCaption);
}
