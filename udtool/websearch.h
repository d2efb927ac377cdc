#pragma once

#include "unit.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// The web catalogue's search: every word of every unit, folded as the
// program's own search folds it, in an index cut into script files that a
// page loads only for the words typed. A word typed is found in a unit when
// it lies inside one of the unit's words, as the program finds it inside a
// field or a narrative line: a typed word holds no space, so it can never
// run from one word of a line into the next.
namespace udtool {

class WebFolderWriter;

// The folder of the index's script files, beside the index page. Each kind
// of file (p: a piece of the word index, r: rows, l: long words) is
// numbered from 0, a thousand to a folder: "ricerca/p000/p12.js".
inline constexpr const char *kSearchFolder = "ricerca";
std::string searchFileName(char kind, int n);
std::string searchFilePath(char kind, int n);
// Whether a folder in kSearchFolder, and a file in it, have names the
// catalogue writes there.
bool isSearchFolder(const std::string &name);
bool isSearchFile(const std::string &folder, const std::string &name);

// Writes the files of kSearchFolder, making their folders as they are
// needed.
class SearchFiles {
public:
    explicit SearchFiles(WebFolderWriter &out);
    void write(char kind, int n, const std::string &text);

private:
    WebFolderWriter &m_out;
    std::set<std::string> m_folders;
};

// Rows file k holds the index's rows of units [k * kRowsPerFile,
// (k + 1) * kRowsPerFile), for the page's script to show.
inline constexpr int kRowsPerFile = 32;

class WebSearchIndex {
public:
    // Adds the next unit.
    void add(const unitfile::Unit &unit);
    // Writes the index into kSearchFolder and returns what the page needs
    // to read it, as the members of a JavaScript object.
    std::string write(SearchFiles &out);

private:
    // Ten million of these for a hundred thousand units: four bytes each.
    struct Posting {
        std::uint32_t unit : 26;
        std::uint32_t place : 6; // the field's position - 1, or kFieldCount for the narrative
    };
    struct LongWord {
        std::int32_t unit;
        std::uint8_t place;
        std::string word;
    };
    struct Suffix {
        std::string text;     // folded bytes
        std::string postings; // encoded
    };

    void addWord(std::string_view word, int place);
    std::vector<Suffix> suffixes();
    int writeNode(SearchFiles &out, const std::vector<Suffix> &all, std::size_t lo, std::size_t hi, std::size_t depth);
    std::string unionOf(const std::vector<Suffix> &all, std::size_t lo, std::size_t hi);
    std::string scratchPostings() const;
    std::pair<int, int> writeLongWords(SearchFiles &out) const;

    int m_units = 0;
    // Looked up by the words of a unit's text as they lie there.
    struct WordHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view word) const { return std::hash<std::string_view>{}(word); }
    };
    std::unordered_map<std::string, std::uint32_t, WordHash, std::equal_to<>> m_ids;
    std::string m_text;                       // the unit being added, as the search folds it
    std::vector<const std::string *> m_words; // by number, the keys of m_ids
    std::vector<std::vector<Posting>> m_postings;
    std::vector<LongWord> m_longWords;
    int m_pieces = 0;
    std::vector<std::uint8_t> m_scratch; // a place a unit, while nodes are joined
};

} // namespace udtool
