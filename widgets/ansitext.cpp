#include "ansitext.h"

#include "cp1252.h"

#include <array>

QString fromAnsi(std::string_view bytes)
{
    const std::array<char16_t, 256> &table = cp1252::unicodeTable();
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    const auto *src = reinterpret_cast<const unsigned char *>(bytes.data());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        dst[i] = table[src[i]];
    return out;
}

std::string toAnsi(const QString &text)
{
    return cp1252::encode(
        std::u16string_view(reinterpret_cast<const char16_t *>(text.utf16()), static_cast<std::size_t>(text.size())));
}
