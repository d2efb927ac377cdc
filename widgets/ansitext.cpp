/*
 * Decodes bytes to UTF-16 by table lookup and leaves the way back to cp1252::encode.
 */
#include "ansitext.h"

#include "cp1252.h"

#include <array>

void decodeAnsi(std::string_view bytes, char16_t *into)
{
    const std::array<char16_t, 256> &table = cp1252::unicodeTable();
    // A plain char may be signed: byte 0xE8 would then be -24 and index before the table.
    const auto *src = reinterpret_cast<const unsigned char *>(bytes.data());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        into[i] = table[src[i]];
}

QString fromAnsi(std::string_view bytes)
{
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    decodeAnsi(bytes, reinterpret_cast<char16_t *>(out.data()));
    return out;
}

std::string toAnsi(const QString &text)
{
    return cp1252::encode(
        std::u16string_view(reinterpret_cast<const char16_t *>(text.utf16()), static_cast<std::size_t>(text.size())));
}
