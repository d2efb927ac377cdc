/*
 * Converts between Windows-1252 bytes and UTF-16 text through cp1252, one character per byte when
 * decoding. fromAnsi sizes the string and decodeAnsi fills it; readsAs compares through the same
 * table without building one.
 */
#include "ansitext.h"

#include "cp1252.h"

#include <array>

void decodeAnsi(std::string_view bytes, char16_t *into)
{
    const std::array<char16_t, 256> &table = cp1252::unicodeTable();
    const auto *src = reinterpret_cast<const unsigned char *>(bytes.data());
    const std::size_t n = bytes.size();
    // Most text is plain ASCII, whose bytes are their characters: a block
    // of them is widened without the table, which the compiler makes
    // vector code of.
    constexpr std::size_t kBlock = 32;
    std::size_t i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        // The OR of the block's bytes keeps any top bit set, so one test settles all 32: a single
        // 0xE7 sends the whole block through the table.
        unsigned char high = 0;
        for (std::size_t j = 0; j < kBlock; ++j)
            high |= src[i + j];
        if (high < 0x80) {
            for (std::size_t j = 0; j < kBlock; ++j)
                into[i + j] = src[i + j];
        } else {
            for (std::size_t j = 0; j < kBlock; ++j)
                into[i + j] = table[src[i + j]];
        }
    }
    // What is short of a full block: of 70 bytes, two blocks take 64 and this loop the last 6.
    for (; i < n; ++i)
        into[i] = table[src[i]];
}

bool readsAs(std::string_view bytes, QStringView text)
{
    if (static_cast<qsizetype>(bytes.size()) != text.size())
        return false;
    const std::array<char16_t, 256> &table = cp1252::unicodeTable();
    const auto *src = reinterpret_cast<const unsigned char *>(bytes.data());
    const char16_t *chars = text.utf16();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (table[src[i]] != chars[i])
            return false;
    }
    return true;
}

QString fromAnsi(std::string_view bytes)
{
    // Can start uninitialized because decodeAnsi writes every character.
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    decodeAnsi(bytes, reinterpret_cast<char16_t *>(out.data()));
    return out;
}

std::string toAnsi(const QString &text)
{
    return cp1252::encode(
        std::u16string_view(reinterpret_cast<const char16_t *>(text.utf16()), static_cast<std::size_t>(text.size())));
}
