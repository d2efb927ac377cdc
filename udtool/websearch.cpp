// The web catalogue's search index. Each suffix of each distinct word is
// kept with the units holding a word that ends so: a typed word is then in a
// unit exactly when it begins one of the unit's suffixes. The suffixes are
// sorted and cut by their beginnings into pieces of a few tens of kilobytes
// (a trie whose nodes are files), so that a query loads the few pieces on
// the path of its words. A suffix is kept to its first kIndexedLength
// characters, which finds every typed word up to that length; longer words
// go to files of their own as well, which only a typed word as long reads
// whole. Words too long even for that (junk, whose suffixes would fill the
// disk) are only in those files, which every search reads.
#include "websearch.h"

#include "cp1252.h"
#include "fieldtable.h"
#include "searchfold.h"
#include "searchtext.h"
#include "unitformat.h"
#include "webfolder.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <stdexcept>

namespace udtool {
namespace {

// Typed words up to this length are found through the suffixes, each kept
// to as many characters; words of the text up to kTreeLength are cut into
// suffixes.
constexpr std::size_t kIndexedLength = 48;
constexpr std::size_t kTreeLength = 4096;
// A piece holds the suffixes below its beginning as long as they take no
// more than this, or are few; past that, it is cut by the next character.
constexpr std::size_t kPieceBytes = 48 * 1024;
constexpr std::size_t kFewSuffixes = 8;
// A file of long words holds about this much.
constexpr std::size_t kLongWordBytes = 64 * 1024;

// The places of a unit where a word can be: its fields, then the narrative.
constexpr int kPlaces = unitfile::kFieldCount + 1;

// Numbers are written in a string as digits of this alphabet: printable
// ASCII without the quote and the backslash, which a JavaScript string
// would need escaped. A digit below kLast ends a number; the others carry
// the next base-(91 - kLast) digit of its low end first.
constexpr char kAlphabet[] =
    "#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[]^_`abcdefghijklmnopqrstuvwxyz{|}~";
constexpr unsigned kDigits = sizeof kAlphabet - 1;
constexpr unsigned kLast = 64;
constexpr unsigned kCarry = kDigits - kLast;
static_assert(kDigits == 91);

void appendNumber(std::string &out, std::uint64_t v)
{
    while (v >= kLast) {
        out.push_back(kAlphabet[kLast + v % kCarry]);
        v /= kCarry;
    }
    out.push_back(kAlphabet[v]);
}

const std::array<std::uint8_t, 128> &digitValues()
{
    static const std::array<std::uint8_t, 128> values = [] {
        std::array<std::uint8_t, 128> t{};
        for (unsigned i = 0; i < kDigits; ++i)
            t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
        return t;
    }();
    return values;
}

// The units of a posting list and the first place of each: each unit as its
// distance from the previous one, times kPlaces, plus its place.
class PostingWriter {
public:
    void add(int unit, int place)
    {
        appendNumber(m_out,
                     static_cast<std::uint64_t>(unit - m_previous - 1) * kPlaces + static_cast<std::uint64_t>(place));
        m_previous = unit;
    }
    std::string take() { return std::move(m_out); }

private:
    std::string m_out;
    int m_previous = -1;
};

template <typename Visit>
void readPostings(const std::string &in, Visit visit)
{
    const auto &values = digitValues();
    int unit = -1;
    for (std::size_t i = 0; i < in.size();) {
        std::uint64_t v = 0, scale = 1;
        unsigned d = values[static_cast<unsigned char>(in[i++])];
        while (d >= kLast) {
            v += (d - kLast) * scale;
            scale *= kCarry;
            d = values[static_cast<unsigned char>(in[i++])];
        }
        v += d * scale;
        unit += static_cast<int>(v / kPlaces) + 1;
        visit(unit, static_cast<int>(v % kPlaces));
    }
}

// Folded bytes as the characters of a JavaScript string, in quotes.
void appendQuoted(std::string &out, std::string_view folded)
{
    out.push_back('"');
    for (const char c : folded) {
        if (c == '"' || c == '\\')
            out.push_back('\\');
        if (c == '\n')
            out += "\\n";
        else
            out += cp1252::utf8Of(static_cast<unsigned char>(c));
    }
    out.push_back('"');
}

void appendQuotedUtf8(std::string &out, std::string_view utf8)
{
    out.push_back('"');
    for (const char c : utf8) {
        if (c == '"' || c == '\\')
            out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
}

// The order of JavaScript's string comparison: by the characters' codes,
// which for Windows-1252 is not the bytes' order.
bool before(std::string_view a, std::string_view b)
{
    const auto &codes = cp1252::unicodeTable();
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t x = codes[static_cast<unsigned char>(a[i])], y = codes[static_cast<unsigned char>(b[i])];
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

std::size_t commonLength(std::string_view a, std::string_view b)
{
    std::size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n])
        ++n;
    return n;
}

// Characters that a typed word never holds and so end a word of the text:
// the space (what control characters fold to), the no-break space and the
// line end.
bool endsWord(char c)
{
    return c == ' ' || c == '\n' || c == '\xA0';
}

std::string folderOf(char kind, int n)
{
    char name[16];
    std::snprintf(name, sizeof name, "%c%03d", kind, n / 1000);
    return name;
}

// The number after the letter of a name as searchFileName writes it, or -1.
long long numberIn(std::string_view digits)
{
    if (digits.empty() || digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string_view::npos ||
        (digits.size() > 1 && digits[0] == '0'))
        return -1;
    const long long n = std::stoll(std::string(digits));
    return n <= 0x7FFFFFFF ? n : -1;
}

// The folding of a typed character, for every character the code page has:
// the same function as the program's, written out as two strings of equal
// length, each character of the first folding to that of the second.
const std::string &foldTable()
{
    static const std::string table = [] {
        std::string from, to;
        char buffer[8];
        for (unsigned c = 1; c < 0x10000; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            const int byte = searchfold::foldedQueryByte(static_cast<char16_t>(c));
            if (byte < 0)
                continue;
            std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
            from += buffer;
            std::snprintf(buffer, sizeof buffer, "\\u%04x", cp1252::toUnicode(static_cast<unsigned char>(byte)));
            to += buffer;
        }
        return "[\"" + from + "\", \"" + to + "\"]";
    }();
    return table;
}

} // namespace

// Built by appending, which GCC 12 does not mistake for an overlapping copy
// as it does "p" + std::to_string(n).
std::string searchFileName(char kind, int n)
{
    std::string name(1, kind);
    name += std::to_string(n);
    return name;
}

std::string searchFilePath(char kind, int n)
{
    return std::string(kSearchFolder) + "/" + folderOf(kind, n) + "/" + searchFileName(kind, n) + ".js";
}

bool isSearchFolder(const std::string &name)
{
    if (name.size() < 4 || name.size() > 8 || (name[0] != 'p' && name[0] != 'r' && name[0] != 'l') ||
        name.find_first_not_of("0123456789", 1) != std::string::npos)
        return false;
    const long long thousand = std::stoll(name.substr(1));
    return thousand <= 0x7FFFFFFF / 1000 && folderOf(name[0], static_cast<int>(thousand * 1000)) == name;
}

bool isSearchFile(const std::string &folder, const std::string &name)
{
    constexpr std::string_view kEnd = ".js";
    if (!isSearchFolder(folder) || name.size() <= 1 + kEnd.size() || name[0] != folder[0] ||
        name.compare(name.size() - kEnd.size(), kEnd.size(), kEnd) != 0)
        return false;
    const long long n = numberIn(std::string_view(name).substr(1, name.size() - 1 - kEnd.size()));
    return n >= 0 && folderOf(name[0], static_cast<int>(n)) == folder;
}

SearchFiles::SearchFiles(WebFolderWriter &out) : m_out(out)
{
    m_out.makeFolder(kSearchFolder);
}

void SearchFiles::write(char kind, int n, const std::string &text)
{
    const std::string folder = std::string(kSearchFolder) + "/" + folderOf(kind, n);
    if (m_folders.insert(folder).second)
        m_out.makeFolder(folder);
    m_out.write(searchFilePath(kind, n), text);
}

void WebSearchIndex::add(const unitfile::Unit &unit)
{
    static_assert(kPlaces <= 64, "a place must fit its six bits");
    if (m_units == (1 << 26))
        throw std::length_error("il catalogo ha troppe unità per la ricerca del catalogo web");
    std::string &text = m_text;
    text.clear();
    unitfile::appendSearchable(unit, text);
    int place = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !endsWord(text[i]))
            continue;
        if (i > start)
            addWord(std::string_view(text).substr(start, i - start), place);
        if (i < text.size() && text[i] == '\n' && place < kPlaces - 1)
            ++place;
        start = i + 1;
    }
    ++m_units;
}

void WebSearchIndex::addWord(std::string_view word, int place)
{
    const auto p = static_cast<std::uint8_t>(place);
    if (word.size() > kIndexedLength)
        m_longWords.push_back({m_units, p, std::string(word)});
    if (word.size() > kTreeLength)
        return;
    auto it = m_ids.find(word);
    if (it == m_ids.end()) {
        it = m_ids.emplace(std::string(word), static_cast<std::uint32_t>(m_words.size())).first;
        m_words.push_back(&it->first);
        m_postings.emplace_back();
    }
    std::vector<Posting> &list = m_postings[it->second];
    // Units come in order, so a unit's word seen before is the last one.
    const auto unit = static_cast<std::uint32_t>(m_units);
    if (!list.empty() && list.back().unit == unit)
        list.back().place = std::min<std::uint32_t>(list.back().place, p);
    else
        list.push_back({unit, p});
}

std::vector<WebSearchIndex::Suffix> WebSearchIndex::suffixes()
{
    struct Ref {
        std::uint32_t word;
        std::uint16_t from;
    };
    std::vector<Ref> refs;
    for (std::uint32_t w = 0; w < m_words.size(); ++w) {
        for (std::size_t i = 0; i < m_words[w]->size(); ++i)
            refs.push_back({w, static_cast<std::uint16_t>(i)});
    }
    const auto text = [this](const Ref &r) {
        return std::string_view(*m_words[r.word]).substr(r.from, kIndexedLength);
    };
    std::sort(refs.begin(), refs.end(), [&](const Ref &a, const Ref &b) { return before(text(a), text(b)); });

    std::vector<Suffix> out;
    std::vector<Posting> joined;
    for (std::size_t i = 0; i < refs.size();) {
        std::size_t j = i + 1;
        while (j < refs.size() && text(refs[j]) == text(refs[i]))
            ++j;
        // The units of every word that ends so, each at its first place:
        // many lists are joined through a place a unit, a few by sorting.
        std::size_t count = 0;
        for (std::size_t k = i; k < j; ++k)
            count += m_postings[refs[k].word].size();
        std::string encoded;
        if (j - i > 1 && count > static_cast<std::size_t>(m_units) / 16) {
            m_scratch.assign(static_cast<std::size_t>(m_units), kPlaces);
            for (std::size_t k = i; k < j; ++k) {
                for (const Posting &p : m_postings[refs[k].word]) {
                    std::uint8_t &place = m_scratch[p.unit];
                    place = std::min(place, static_cast<std::uint8_t>(p.place));
                }
            }
            encoded = scratchPostings();
        } else {
            joined.clear();
            for (std::size_t k = i; k < j; ++k) {
                const std::vector<Posting> &list = m_postings[refs[k].word];
                joined.insert(joined.end(), list.begin(), list.end());
            }
            if (j - i > 1) {
                std::sort(joined.begin(), joined.end(), [](const Posting &a, const Posting &b) {
                    return a.unit != b.unit ? a.unit < b.unit : a.place < b.place;
                });
                joined.erase(std::unique(joined.begin(), joined.end(),
                                         [](const Posting &a, const Posting &b) { return a.unit == b.unit; }),
                             joined.end());
            }
            PostingWriter postings;
            for (const Posting &p : joined)
                postings.add(static_cast<int>(p.unit), static_cast<int>(p.place));
            encoded = postings.take();
        }
        out.push_back({std::string(text(refs[i])), std::move(encoded)});
        i = j;
    }
    return out;
}

std::string WebSearchIndex::unionOf(const std::vector<Suffix> &all, std::size_t lo, std::size_t hi)
{
    m_scratch.assign(static_cast<std::size_t>(m_units), kPlaces);
    for (std::size_t i = lo; i < hi; ++i) {
        readPostings(all[i].postings, [this](int unit, int place) {
            std::uint8_t &p = m_scratch[static_cast<std::size_t>(unit)];
            p = std::min(p, static_cast<std::uint8_t>(place));
        });
    }
    return scratchPostings();
}

// The units m_scratch holds a place for, encoded.
std::string WebSearchIndex::scratchPostings() const
{
    PostingWriter postings;
    for (int u = 0; u < m_units; ++u) {
        if (m_scratch[static_cast<std::size_t>(u)] < kPlaces)
            postings.add(u, m_scratch[static_cast<std::size_t>(u)]);
    }
    return postings.take();
}

// The piece for the suffixes [lo, hi), which share their first depth
// characters; returns its number. A leaf lists its suffixes (without those
// characters) with their units; an inner piece lists its children, each by
// the characters it adds and its number, and the units of all it holds.
int WebSearchIndex::writeNode(SearchFiles &out, const std::vector<Suffix> &all, std::size_t lo, std::size_t hi,
                              std::size_t depth)
{
    const int number = m_pieces++;
    const std::string name = searchFileName('p', number);
    std::size_t bytes = 0;
    for (std::size_t i = lo; i < hi; ++i)
        bytes += all[i].text.size() - depth + all[i].postings.size() + 4;
    std::string js = "catalogoParte(\"" + name + "\",";
    if (hi - lo <= kFewSuffixes || bytes <= kPieceBytes) {
        std::string texts;
        std::string lists = "[";
        for (std::size_t i = lo; i < hi; ++i) {
            if (i > lo) {
                texts.push_back('\n');
                lists.push_back(',');
            }
            texts += all[i].text.substr(depth);
            lists += '"' + all[i].postings + '"';
        }
        js += "0,";
        appendQuoted(js, texts);
        js += "," + lists + "]);\n";
        out.write('p', number, js);
        return number;
    }
    // Suffixes that end here are only in the units of the whole; the rest
    // go to children by their next character, each child beginning where
    // its suffixes part.
    std::size_t from = lo;
    while (from < hi && all[from].text.size() == depth)
        ++from;
    std::string adds;
    std::string numbers = "[";
    while (from < hi) {
        std::size_t to = from + 1;
        while (to < hi && all[to].text[depth] == all[from].text[depth])
            ++to;
        const std::size_t childDepth = commonLength(all[from].text, all[to - 1].text);
        if (!adds.empty() || numbers.size() > 1) {
            adds.push_back('\n');
            numbers.push_back(',');
        }
        adds += all[from].text.substr(depth, childDepth - depth);
        numbers += std::to_string(writeNode(out, all, from, to, childDepth));
        from = to;
    }
    js += "1,";
    appendQuoted(js, adds);
    js += "," + numbers + "],\"" + (depth ? unionOf(all, lo, hi) : std::string()) + "\");\n";
    out.write('p', number, js);
    return number;
}

// The words too long for the tree come first, in files of their own, as
// every search reads them; the rest only a long typed word does. Returns the
// number of files of each.
std::pair<int, int> WebSearchIndex::writeLongWords(SearchFiles &out) const
{
    int files = 0;
    std::string js;
    const auto flush = [&] {
        if (js.empty())
            return;
        const std::string name = searchFileName('l', files);
        out.write('l', files++, "catalogoParte(\"" + name + "\",[" + js + "]);\n");
        js.clear();
    };
    int always = 0;
    for (const bool outsideTheTree : {true, false}) {
        for (const LongWord &w : m_longWords) {
            if ((w.word.size() > kTreeLength) != outsideTheTree)
                continue;
            if (!js.empty())
                js.push_back(',');
            js += '[';
            js += std::to_string(w.unit);
            js += ',';
            js += std::to_string(w.place);
            js += ',';
            appendQuoted(js, w.word);
            js += "]";
            if (js.size() >= kLongWordBytes)
                flush();
        }
        flush();
        if (outsideTheTree)
            always = files;
    }
    return {always, files - always};
}

std::string WebSearchIndex::write(SearchFiles &out)
{
    const std::vector<Suffix> all = suffixes();
    // The words' own lists are in the suffixes' now.
    std::vector<std::vector<Posting>>().swap(m_postings);
    m_pieces = 0;
    writeNode(out, all, 0, all.size(), 0);
    const auto [always, longTyped] = writeLongWords(out);

    std::string places = "[";
    for (int p = 1; p <= kPlaces; ++p) {
        if (p > 1)
            places.push_back(',');
        appendQuotedUtf8(places, unitfile::placeCaption(p == kPlaces ? 0 : p));
    }
    places += "]";
    return "unita: " + std::to_string(m_units) + ", righe: " + std::to_string(kRowsPerFile) + ", luoghi: " + places +
           ", cifre: \"" + kAlphabet + "\", ultime: " + std::to_string(kLast) + ", piega: " + foldTable() +
           ", parola: " + std::to_string(kIndexedLength) + ", lunghissime: " + std::to_string(always) +
           ", lunghe: " + std::to_string(longTyped);
}

} // namespace udtool
