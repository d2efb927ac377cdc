/*
 * Folds a catalogue's units into one long text held in memory and answers which units hold given
 * words. Construction scans the catalogue once, appending each unit's text and noting where it
 * ends, then counts how often each byte value occurs. A search gets an ascending list of units for
 * each word and intersects the lists. The byte counts only steer which two bytes of a word are
 * compared first, so they affect speed and not results. The LF after each field and narrative line
 * keeps a word without LF from matching across lines or units, and lets a place be turned back
 * into a field position.
 */
#include "searchtext.h"

#include "catalogscan.h"
#include "cp1252.h"
#include "fieldtable.h"
#include "searchfold.h"
#include "unit.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace unitfile {
namespace {

// Where word first occurs in [begin, end), or nullptr. A search runs through
// the whole catalogue's text at every keystroke, so sixteen places are tried
// at once: those holding the word's two rarest bytes at their offsets (a and
// b), which are then compared whole.
const char *findWord(const char *begin, const char *end, std::string_view word, std::size_t a, std::size_t b)
{
    const std::size_t n = word.size();
    if (n == 0)
        return begin;
    if (static_cast<std::size_t>(end - begin) < n)
        return nullptr;
    if (n == 1)
        return static_cast<const char *>(std::memchr(begin, word[0], static_cast<std::size_t>(end - begin)));
    const char *p = begin;
    const char *const limit = end - n + 1; // the last place a word can start is before this
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i as = _mm_set1_epi8(word[a]);
    const __m128i bs = _mm_set1_epi8(word[b]);
    // At least sixteen starting places must remain: the last of them is then at most end - n, and
    // as a and b are below n, neither 16-byte load reads past end.
    for (; limit - p >= 16; p += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + a));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + b));
        auto mask =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(x, as), _mm_cmpeq_epi8(y, bs))));
        // Bit i stands for the place p + i. Taking the lowest set bit first makes the match
        // returned the earliest one.
        while (mask) {
            const auto bit = static_cast<unsigned>(std::countr_zero(mask));
            if (std::memcmp(p + bit, word.data(), n) == 0)
                return p + bit;
            mask &= mask - 1;
        }
    }
#endif
    // Tries the places left over, fewer than sixteen after the vector loop, or all of them where
    // SSE2 is not available.
    for (; p < limit; ++p) {
        if (p[a] == word[a] && p[b] == word[b] && std::memcmp(p, word.data(), n) == 0)
            return p;
    }
    return nullptr;
}

// Appends nothing when the conversion to Windows-1252 fails.
void appendUtf8Folded(const char *utf8, std::string &out)
{
    std::string bytes;
    if (cp1252::fromUtf8(utf8, bytes))
        searchfold::appendFolded(bytes, out);
}

} // namespace

void appendSearchable(const Unit &unit, std::string &out)
{
    // A field the record lacks still ends with its LF.
    for (const FieldSpec &f : fieldTable()) {
        const std::string &line = unit.field(f.position);
        switch (f.encoding) {
        case FieldEncoding::Text:
        case FieldEncoding::Masked:
            searchfold::appendFolded(line, out);
            break;
        case FieldEncoding::Option:
            // The option's text is what gets searched, not the line as stored.
            searchfold::appendFolded(optionText(f.position, line), out);
            break;
        case FieldEncoding::Flag:
            // A ticked box is found by its caption, as the unit shows it.
            if (line == kTicked)
                appendUtf8Folded(f.label, out);
            break;
        }
        // Written for an unticked flag too: foundIn counts these LFs, so leaving one out would
        // shift every later field's position.
        out.push_back('\n');
    }
    for (const std::string &line : unit.narrative) {
        if (!shownInNarrative(line))
            continue;
        searchfold::appendFolded(line, out);
        out.push_back('\n');
    }
}

SearchText::SearchText(LineReader &reader)
{
    // A first estimate from the source's size, to spare regrowth while scanning; a negative size
    // counts as 0.
    m_text.reserve(static_cast<std::size_t>(std::max(0LL, reader.sourceSize())));
    scanCatalogue(reader, [this](const ScannedRecord &record) { add(record.unit); });
    for (const char c : m_text)
        ++m_counts[static_cast<unsigned char>(c)];
}

// Picks two offsets by byte count, a the rarest and b the next. For "casa" with counts c 50, a 900
// and s 300, they start at 0 and 1, then s replaces the first a, giving 0 and 2. Ties keep the
// earlier offset, and a one-byte word has both at 0.
const char *SearchText::locate(const char *begin, const char *end, std::string_view word) const
{
    // The two rarest bytes of the word sift the text best.
    std::size_t a = 0;
    std::size_t b = word.size() > 1 ? 1 : 0;
    const auto count = [this, word](std::size_t i) { return m_counts[static_cast<unsigned char>(word[i])]; };
    if (count(b) < count(a))
        std::swap(a, b);
    for (std::size_t i = 2; i < word.size(); ++i) {
        if (count(i) < count(a)) {
            b = a;
            a = i;
        } else if (count(i) < count(b)) {
            b = i;
        }
    }
    return findWord(begin, end, word, a, b);
}

SearchText::SearchText(const std::string &fileName)
{
    LineReader reader(fileName);
    *this = SearchText(reader);
}

// The end is recorded after the text is appended and serves as the next unit's start. Units of 500
// and 300 bytes give m_starts 0, 500, 800: one entry more than there are units.
void SearchText::add(const Unit &unit)
{
    m_titles.push_back(unit.field(kTitlePosition));
    appendSearchable(unit, m_text);
    m_starts.push_back(m_text.size());
}

// k must be in range; callers working from outside numbers check it first.
std::pair<const char *, const char *> SearchText::unitText(int k) const
{
    const auto i = static_cast<std::size_t>(k);
    return {m_text.data() + m_starts[i], m_text.data() + m_starts[i + 1]};
}

std::vector<int> SearchText::unitsWith(const std::string &word) const
{
    std::vector<int> found;
    const char *base = m_text.data();
    const char *end = base + m_text.size();
    for (const char *from = base; from < end;) {
        const char *at = locate(from, end, word);
        if (!at)
            break;
        // Found in this unit: the search goes on from the next one.
        const auto next = std::upper_bound(m_starts.begin(), m_starts.end(), static_cast<std::size_t>(at - base));
        // upper_bound gives the first start past the match, which is the end of its unit. With
        // starts 0, 500, 800, a match at 500 yields entry 2, so unit 1, and the search resumes at
        // 800. Each unit is thus listed once, in ascending order.
        found.push_back(static_cast<int>(next - m_starts.begin()) - 1);
        from = base + *next;
    }
    return found;
}

// Keeps the order of among, so an ascending list stays ascending as find needs; numbers outside
// the catalogue are dropped.
std::vector<int> SearchText::unitsWith(const std::string &word, const std::vector<int> &among) const
{
    std::vector<int> found;
    for (int k : among) {
        if (k < 0 || k >= unitCount())
            continue;
        const auto [begin, end] = unitText(k);
        if (locate(begin, end, word))
            found.push_back(k);
    }
    return found;
}

std::vector<int> SearchText::find(const std::vector<std::string> &words) const
{
    // With no earlier search to start from, each word is looked for in the whole text.
    WordUnits none;
    return find(words, none);
}

std::vector<int> SearchText::find(const std::vector<std::string> &words, WordUnits &last) const
{
    WordUnits now;
    for (const std::string &word : words) {
        const auto same = std::find_if(last.begin(), last.end(), [&](const auto &w) { return w.first == word; });
        if (same != last.end()) {
            now.emplace_back(word, same->second);
            continue;
        }
        // A unit holding the word holds every part of it: a word that grew
        // by a keystroke is looked for only in the units of what it was.
        const auto part = std::find_if(last.begin(), last.end(),
                                       [&](const auto &w) { return word.find(w.first) != std::string::npos; });
        now.emplace_back(word, part != last.end() ? unitsWith(word, part->second) : unitsWith(word));
    }
    // Copied before the lists are sorted and the first is moved out, so the next search gets them
    // complete. A search without words empties last.
    last = now;
    if (now.empty())
        return {};
    // Starting from the shortest list keeps the intermediate results small. Lists {5, 9} and {2,
    // 5, 9, 12} leave {5, 9}; an empty result ends the loop early.
    std::sort(now.begin(), now.end(), [](const auto &a, const auto &b) { return a.second.size() < b.second.size(); });
    std::vector<int> found = std::move(now.front().second);
    for (std::size_t i = 1; i < now.size() && !found.empty(); ++i) {
        std::vector<int> both;
        std::set_intersection(found.begin(), found.end(), now[i].second.begin(), now[i].second.end(),
                              std::back_inserter(both));
        found = std::move(both);
    }
    return found;
}

int SearchText::foundIn(int k, const std::vector<std::string> &words) const
{
    if (k < 0 || k >= unitCount())
        return -1;
    const auto [begin, end] = unitText(k);
    const char *first = nullptr;
    for (const std::string &word : words) {
        // Words missing from the unit are passed over: one found word is enough, and the earliest
        // place among them wins.
        if (const char *at = locate(begin, end, word); at && (!first || at < first))
            first = at;
    }
    if (!first)
        return -1;
    // No LF before the place means field 1, 42 mean field 43, and 43 or more mean the narrative,
    // reported as 0.
    const auto part = std::count(begin, first, '\n');
    return part < kFieldCount ? static_cast<int>(part) + 1 : 0;
}

} // namespace unitfile
