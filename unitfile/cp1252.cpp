#include "cp1252.h"

#include <array>

namespace cp1252 {
namespace {

// 0x80..0x9F; the undefined bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) keep their value.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Each byte's character as UTF-8: at most three bytes.
struct Utf8Char {
    char bytes[3];
    unsigned char size;
};

constexpr char16_t unicodeOf(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : byte;
}

constexpr std::array<Utf8Char, 256> makeUtf8Table()
{
    std::array<Utf8Char, 256> table{};
    for (int b = 0; b < 256; ++b) {
        const char16_t c = unicodeOf(static_cast<unsigned char>(b));
        Utf8Char &u = table[static_cast<std::size_t>(b)];
        if (c < 0x80) {
            u = {{static_cast<char>(c), 0, 0}, 1};
        } else if (c < 0x800) {
            u = {{static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F)), 0}, 2};
        } else {
            u = {{static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                  static_cast<char>(0x80 | (c & 0x3F))},
                 3};
        }
    }
    return table;
}

constexpr std::array<Utf8Char, 256> kUtf8 = makeUtf8Table();

} // namespace

char16_t toUnicode(unsigned char byte)
{
    return unicodeOf(byte);
}

int fromUnicode(char32_t ch)
{
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return static_cast<int>(ch);
    for (std::size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] == ch)
            return static_cast<int>(0x80 + i);
    }
    return -1;
}

std::string_view utf8Of(unsigned char byte)
{
    const Utf8Char &u = kUtf8[byte];
    return {u.bytes, u.size};
}

std::u16string decode(std::string_view bytes)
{
    std::u16string out(bytes.size(), u'\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        out[i] = toUnicode(static_cast<unsigned char>(bytes[i]));
    return out;
}

std::string encode(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t ch = text[i];
        if (ch >= 0xD800 && ch < 0xDC00 && i + 1 < text.size()
            && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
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

bool fromUtf8(std::string_view utf8, std::string &bytes)
{
    bytes.clear();
    bytes.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i++]);
        char32_t c = lead;
        int extra = 0;
        if (lead >= 0x80) {
            if ((lead & 0xE0) == 0xC0)
                extra = 1;
            else if ((lead & 0xF0) == 0xE0)
                extra = 2;
            else if ((lead & 0xF8) == 0xF0)
                extra = 3;
            else
                return false;
            c = lead & (0x3F >> extra);
        }
        for (; extra > 0; --extra, ++i) {
            if (i >= utf8.size() || (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
        }
        const int byte = fromUnicode(c);
        if (byte < 0)
            return false;
        bytes.push_back(static_cast<char>(byte));
    }
    return true;
}

} // namespace cp1252
