#include "searchtext.h"

#include "catalogscan.h"
#include "cp1252.h"
#include "fieldtable.h"
#include "searchfold.h"
#include "unit.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace unitfile {
namespace {

// Where word first occurs in [begin, end), or nullptr.
const char *findWord(const char *begin, const char *end, std::string_view word)
{
#ifdef __GLIBC__
    return static_cast<const char *>(memmem(begin, static_cast<std::size_t>(end - begin), word.data(), word.size()));
#else
    const char *at = std::search(begin, end, std::boyer_moore_horspool_searcher(word.begin(), word.end()));
    return at == end ? nullptr : at;
#endif
}

void appendUtf8Folded(const char *utf8, std::string &out)
{
    std::string bytes;
    if (cp1252::fromUtf8(utf8, bytes))
        searchfold::appendFolded(bytes, out);
}

} // namespace

SearchText::SearchText(LineReader &reader)
{
    m_text.reserve(static_cast<std::size_t>(std::max(0LL, reader.sourceSize())));
    scanCatalogue(reader, [this](const ScannedRecord &record) { add(record.unit); });
}

SearchText::SearchText(const std::string &fileName)
{
    LineReader reader(fileName);
    *this = SearchText(reader);
}

void SearchText::add(const Unit &unit)
{
    m_titles.push_back(unit.field(1));
    // A field the record lacks still ends with its LF, so that the count of
    // LFs before a match tells its field.
    for (const FieldSpec &f : fieldTable()) {
        const std::string &line = unit.field(f.position);
        switch (f.encoding) {
        case FieldEncoding::Text:
        case FieldEncoding::Masked:
            searchfold::appendFolded(line, m_text);
            break;
        case FieldEncoding::Option:
            searchfold::appendFolded(optionText(f.position, line), m_text);
            break;
        case FieldEncoding::Flag:
            // A ticked box is found by its caption, as the unit shows it.
            if (line == "T")
                appendUtf8Folded(f.label, m_text);
            break;
        }
        m_text.push_back('\n');
    }
    for (const std::string &line : unit.narrative) {
        if (isTerminator(line))
            continue; // not shown by the program
        searchfold::appendFolded(line, m_text);
        m_text.push_back('\n');
    }
    m_starts.push_back(m_text.size());
}

bool SearchText::holdsAll(int k, const std::vector<std::string> &words, std::size_t skip) const
{
    const char *begin = m_text.data() + m_starts[static_cast<std::size_t>(k)];
    const char *end = m_text.data() + m_starts[static_cast<std::size_t>(k) + 1];
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i != skip && !findWord(begin, end, words[i]))
            return false;
    }
    return true;
}

std::vector<int> SearchText::find(const std::vector<std::string> &words) const
{
    std::vector<int> found;
    if (words.empty())
        return found;
    // The longest word leads: it is the likeliest to be rare, so the whole
    // text is run through once for it, and only its units for the others.
    const auto lead = static_cast<std::size_t>(
        std::max_element(words.begin(), words.end(), [](auto &a, auto &b) { return a.size() < b.size(); }) -
        words.begin());
    const std::string &word = words[lead];
    const char *base = m_text.data();
    const char *end = base + m_text.size();
    for (const char *from = base; from < end;) {
        const char *at = findWord(from, end, word);
        if (!at)
            break;
        const auto next = std::upper_bound(m_starts.begin(), m_starts.end(), static_cast<std::size_t>(at - base));
        const int k = static_cast<int>(next - m_starts.begin()) - 1;
        if (holdsAll(k, words, lead))
            found.push_back(k);
        from = base + *next;
    }
    return found;
}

std::vector<int> SearchText::findAmong(const std::vector<std::string> &words, const std::vector<int> &among) const
{
    std::vector<int> found;
    if (words.empty())
        return found;
    for (int k : among) {
        if (k >= 0 && k < unitCount() && holdsAll(k, words, words.size()))
            found.push_back(k);
    }
    return found;
}

int SearchText::foundIn(int k, const std::vector<std::string> &words) const
{
    if (k < 0 || k >= unitCount())
        return -1;
    const char *begin = m_text.data() + m_starts[static_cast<std::size_t>(k)];
    const char *end = m_text.data() + m_starts[static_cast<std::size_t>(k) + 1];
    const char *first = nullptr;
    for (const std::string &word : words) {
        if (const char *at = findWord(begin, end, word); at && (!first || at < first))
            first = at;
    }
    if (!first)
        return -1;
    const auto part = std::count(begin, first, '\n');
    return part < kFieldCount ? static_cast<int>(part) + 1 : 0;
}

bool SearchText::narrows(const std::vector<std::string> &before, const std::vector<std::string> &after)
{
    if (before.empty())
        return false;
    return std::all_of(before.begin(), before.end(), [&](const std::string &old) {
        return std::any_of(after.begin(), after.end(),
                           [&](const std::string &now) { return now.find(old) != std::string::npos; });
    });
}

} // namespace unitfile
