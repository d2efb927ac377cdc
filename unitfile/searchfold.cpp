#include "searchfold.h"

#include "cp1252.h"

#include <array>

namespace searchfold {
namespace {

// The base letter of an accented Latin letter, in lower case, and the plain
// apostrophe for the typographic ones; other characters unchanged. Covers
// every letter Windows-1252 holds.
char16_t foldedChar(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return static_cast<char16_t>(c - u'A' + u'a');
    if (c < 0xC0) {
        return c;
    }
    if (c <= 0xFF) {
        // 0xC0..0xFF: the letter each decomposes to, '\0' for none.
        static constexpr char16_t kBase[64] = {
            u'a', u'a', u'a', u'a', u'a', u'a', 0,    u'c', u'e', u'e', u'e', u'e', u'i', u'i', u'i', u'i',
            0,    u'n', u'o', u'o', u'o', u'o', u'o', 0,    0,    u'u', u'u', u'u', u'u', u'y', 0,    0,
            u'a', u'a', u'a', u'a', u'a', u'a', 0,    u'c', u'e', u'e', u'e', u'e', u'i', u'i', u'i', u'i',
            0,    u'n', u'o', u'o', u'o', u'o', u'o', 0,    0,    u'u', u'u', u'u', u'u', u'y', 0,    u'y',
        };
        if (const char16_t base = kBase[c - 0xC0])
            return base;
        // Æ Ð Ø Þ lower to æ ð ø þ; × ß ÷ and the small ones stay.
        if (c == 0xC6 || c == 0xD0 || c == 0xD8 || c == 0xDE)
            return static_cast<char16_t>(c + 0x20);
        return c;
    }
    switch (c) {
    case 0x0160:
    case 0x0161:
        return u's'; // Š š
    case 0x017D:
    case 0x017E:
        return u'z'; // Ž ž
    case 0x0178:
        return u'y'; // Ÿ
    case 0x0152:
        return 0x0153; // Œ
    case 0x2018:
    case 0x2019:
    case 0x02BC:
        return u'\''; // typographic apostrophes: "l’area" as "l'area"
    default:
        return c;
    }
}

const std::array<unsigned char, 256> &table()
{
    static const std::array<unsigned char, 256> folded = [] {
        std::array<unsigned char, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const char16_t c = cp1252::toUnicode(static_cast<unsigned char>(b));
            const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
            t[static_cast<std::size_t>(b)] =
                control ? ' ' : static_cast<unsigned char>(cp1252::fromUnicode(foldedChar(c)));
        }
        return t;
    }();
    return folded;
}

// White space as the page's search splits at it (JavaScript's \s).
bool isSpace(char16_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

} // namespace

unsigned char foldedByte(unsigned char byte)
{
    return table()[byte];
}

void appendFolded(std::string_view bytes, std::string &out)
{
    const std::array<unsigned char, 256> &t = table();
    const std::size_t start = out.size();
    out.resize(start + bytes.size());
    char *dst = out.data() + start;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        dst[i] = static_cast<char>(t[static_cast<unsigned char>(bytes[i])]);
}

int foldedQueryByte(char16_t c)
{
    const int byte = cp1252::fromUnicode(foldedChar(c));
    return byte < 0 ? -1 : foldedByte(static_cast<unsigned char>(byte));
}

std::vector<std::string> queryWords(std::u16string_view query)
{
    std::vector<std::string> words;
    std::string word;
    const auto end = [&] {
        if (!word.empty())
            words.push_back(std::move(word));
        word.clear();
    };
    for (std::size_t i = 0; i < query.size(); ++i) {
        const char16_t c = query[i];
        if (isSpace(c)) {
            end();
        } else if (c >= 0x0300 && c <= 0x036F) {
            continue; // combining marks: the accents taken off
        } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < query.size() && query[i + 1] >= 0xDC00 &&
                   query[i + 1] <= 0xDFFF) {
            word.push_back('\0'); // a character beyond the code page, in two halves
            ++i;
        } else {
            const int byte = foldedQueryByte(c);
            const char folded = byte < 0 ? '\0' : static_cast<char>(byte);
            if (folded == ' ')
                end(); // a control character parts words as folded text does
            else
                word.push_back(folded);
        }
    }
    end();
    return words;
}

} // namespace searchfold
