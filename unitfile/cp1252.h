#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Windows-1252 as a one-to-one map of all 256 byte values: the five bytes the
// code page leaves undefined map to the C1 controls of the same value, so any
// byte string decodes and encodes back to itself.
namespace cp1252 {

// Every byte's character, for loops that look up many.
const std::array<char16_t, 256> &unicodeTable();

char16_t toUnicode(unsigned char byte);

// The byte for a character, or -1 when Windows-1252 has none.
int fromUnicode(char32_t ch);

// A byte's character as UTF-8 (one to three bytes).
std::string_view utf8Of(unsigned char byte);

// Characters with no Windows-1252 byte are written as this byte ('?'),
// one byte per character (a surrogate pair counts as one character).
inline constexpr char kReplacement = '?';

std::u16string decode(std::string_view bytes);
std::string encode(std::u16string_view text);

// True when every character of text has a Windows-1252 byte.
bool encodable(std::u16string_view text);

// Bytes to UTF-8, one character per byte.
std::string toUtf8(std::string_view bytes);

// The character UTF-8 text starts with, and the bytes it takes; size 0 when
// the text does not start with a well-formed one. Strict, as RFC 3629 has
// it: no overlong form, no surrogate, nothing past U+10FFFF, nothing cut
// short.
struct Utf8Char {
    char32_t ch = 0;
    std::size_t size = 0;
};
Utf8Char decodeUtf8(std::string_view text);

// UTF-8 to bytes. False, with bytes unspecified, when the text is not
// strict UTF-8 (as decodeUtf8 reads it) or holds a character with no
// Windows-1252 byte.
bool fromUtf8(std::string_view utf8, std::string &bytes);

} // namespace cp1252
