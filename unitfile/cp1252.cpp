/*
 * Converts between Windows-1252 bytes, UTF-16 and UTF-8 from one constexpr table, kUnicode, with
 * kUtf8 worked out from it. Going from bytes is a lookup per byte and has no failing input; going
 * back runs through fromUnicode, which reads the same table, so the two directions agree. The
 * writers differ on a character without a byte: encode puts kReplacement in its place, while
 * fromUtf8 stops and returns false.
 */
#include "cp1252.h"

namespace cp1252 {
namespace {

// The code page's one table: every byte is its own code point but for
// 0x80..0x9F, where the undefined bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) keep
// their value.
constexpr std::array<char16_t, 256> kUnicode = [] {
    // Indexed by byte minus 0x80: byte 0x85 takes high[5], which is 0x2026.
    constexpr char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    std::array<char16_t, 256> table{};
    for (std::size_t b = 0; b < table.size(); ++b)
        table[b] = b >= 0x80 && b < 0xA0 ? high[b - 0x80] : static_cast<char16_t>(b);
    return table;
}();

// Each byte's character as UTF-8, worked out from the table above.
struct Utf8Bytes {
    // Three bytes are enough, since no table entry lies above U+FFFF. A three-byte character
    // leaves no room for a closing NUL, so readers must go by size.
    char bytes[3];
    unsigned char size;
};

constexpr std::array<Utf8Bytes, 256> kUtf8 = [] {
    std::array<Utf8Bytes, 256> table{};
    for (std::size_t b = 0; b < table.size(); ++b) {
        const char16_t c = kUnicode[b];
        Utf8Bytes &u = table[b];
        if (c < 0x80) {
            u = {{static_cast<char>(c), 0, 0}, 1};
        } else if (c < 0x800) {
            u = {{static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F)), 0}, 2};
        } else {
            // Byte 0x80 is U+20AC: 0x20AC splits into 2, 0x02 and 0x2C, giving E2 82 AC.
            u = {{static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                  static_cast<char>(0x80 | (c & 0x3F))},
                 3};
        }
    }
    return table;
}();

} // namespace

const std::array<char16_t, 256> &unicodeTable()
{
    return kUnicode;
}

char16_t toUnicode(unsigned char byte)
{
    return kUnicode[byte];
}

int fromUnicode(char32_t ch)
{
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return static_cast<int>(ch);
    // The undefined bytes are found here under their own value, so U+0081 gives 0x81. U+0080 gives
    // -1, because byte 0x80 stands for U+20AC.
    for (std::size_t b = 0x80; b < 0xA0; ++b) {
        if (kUnicode[b] == ch)
            return static_cast<int>(b);
    }
    return -1;
}

std::string_view utf8Of(unsigned char byte)
{
    const Utf8Bytes &u = kUtf8[byte];
    return {u.bytes, u.size};
}

std::u16string decode(std::string_view bytes)
{
    std::u16string out(bytes.size(), u'\0');
    // The cast matters where char is signed: a byte from 0x80 up would otherwise become a huge
    // index.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        out[i] = kUnicode[static_cast<unsigned char>(bytes[i])];
    return out;
}

std::string encode(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t ch = text[i];
        // The bound on i + 1 comes before the read of the next unit. A surrogate without its
        // partner drops through to fromUnicode, gets -1 and so also becomes one kReplacement.
        if (ch >= 0xD800 && ch < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            ++i; // a pair is one character, and none of them has a byte
            out.push_back(kReplacement);
            continue;
        }
        const int b = fromUnicode(ch);
        out.push_back(b < 0 ? kReplacement : static_cast<char>(b));
    }
    return out;
}

bool encodable(std::u16string_view text)
{
    // Surrogates need no pairing here: neither half has a byte, so a pair fails at its first half.
    for (char16_t ch : text) {
        if (fromUnicode(ch) < 0)
            return false;
    }
    return true;
}

std::string toUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (const char b : bytes)
        out.append(utf8Of(static_cast<unsigned char>(b)));
    return out;
}

Utf8Char decodeUtf8(std::string_view text)
{
    if (text.empty())
        return {};
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const unsigned char lead = p[0];
    if (lead < 0x80)
        return {lead, 1};
    // The range of the second byte narrows where a wider lead would let an
    // overlong form, a surrogate or a code point past U+10FFFF through.
    std::size_t size = 0;
    char32_t c = 0;
    unsigned char low = 0x80, high = 0xBF;
    // C0 and C1 are left out because they could only begin overlong forms of characters below
    // 0x80.
    if (lead >= 0xC2 && lead <= 0xDF) {
        size = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        size = 3;
        c = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        size = 4;
        c = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return {};
    }
    // The length test must come first, as p[1] exists only when the text has at least two bytes.
    if (text.size() < size || p[1] < low || p[1] > high)
        return {};
    // Each further byte adds six bits: E2 82 AC starts with c = 2, becomes 0x82, then 0x20AC.
    for (std::size_t i = 1; i < size; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return {};
        c = (c << 6) | (p[i] & 0x3F);
    }
    return {c, size};
}

bool fromUtf8(std::string_view utf8, std::string &bytes)
{
    bytes.clear();
    bytes.reserve(utf8.size());
    while (!utf8.empty()) {
        const Utf8Char u = decodeUtf8(utf8);
        // The text is not empty here, so size 0 means malformed; going on would remove nothing and
        // loop for ever.
        if (u.size == 0)
            return false;
        const int byte = fromUnicode(u.ch);
        if (byte < 0)
            return false;
        bytes.push_back(static_cast<char>(byte));
        utf8.remove_prefix(u.size);
    }
    return true;
}

} // namespace cp1252
