#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "linereader.h"
#include "unit.h"

namespace unitfile {

// Appends a unit's text as a search looks through it: its fields in file
// order, then the narrative lines the program shows, each folded and ended
// by LF, so that the count of LFs before a place tells its field (the
// narrative from kFieldCount on).
void appendSearchable(const Unit &unit, std::string &out);

// Every unit of a catalogue as folded text to search in (see searchfold.h),
// read once: a search then looks through memory, never through the file.
// Units are numbered as the record loader numbers them.
class SearchText {
public:
    SearchText() = default;
    // Reads the whole catalogue. Throws IoError.
    explicit SearchText(LineReader &reader);
    explicit SearchText(const std::string &fileName);

    int unitCount() const { return static_cast<int>(m_titles.size()); }
    // Unit k's title line as stored.
    const std::string &title(int k) const { return m_titles[static_cast<std::size_t>(k)]; }

    // The units, in file order, where each of the folded words is found
    // within one field or one narrative line (different words may be in
    // different ones). No words: none.
    std::vector<int> find(const std::vector<std::string> &words) const;
    // The units of each word of a search: the next search starts from them.
    using WordUnits = std::vector<std::pair<std::string, std::vector<int>>>;
    // The same, as a search typed key by key: a word searched last time is
    // not looked for again, and a word that grew is looked for only in the
    // units of what it was. last is then this search's.
    std::vector<int> find(const std::vector<std::string> &words, WordUnits &last) const;

    // Where the first of the words found in unit k lies: a field position
    // (1..43), or 0 for the narrative; -1 when none is found there.
    int foundIn(int k, const std::vector<std::string> &words) const;

private:
    void add(const Unit &unit);
    std::vector<int> unitsWith(const std::string &word) const;
    std::vector<int> unitsWith(const std::string &word, const std::vector<int> &among) const;
    const char *locate(const char *begin, const char *end, std::string_view word) const;
    // Unit k's text, [first, second).
    std::pair<const char *, const char *> unitText(int k) const;

    // Each unit's fields in file order, then its narrative lines as the
    // program shows them, each ended by LF; units one after another.
    std::string m_text;
    std::vector<std::size_t> m_starts{0}; // unit k at [m_starts[k], m_starts[k + 1])
    std::vector<std::string> m_titles;
    std::array<std::size_t, 256> m_counts{}; // how often each byte occurs in the text
};

} // namespace unitfile
