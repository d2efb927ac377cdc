#include "ansitext.h"

#include "cp1252.h"

#include <array>

namespace {

// Every byte's character, looked up once: titles and values may be hundreds
// of megabytes long, so the loop below must stay a plain table lookup.
const std::array<char16_t, 256> &unicodeTable()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[static_cast<std::size_t>(b)] = cp1252::toUnicode(static_cast<unsigned char>(b));
        return t;
    }();
    return table;
}

} // namespace

QString fromAnsi(std::string_view bytes)
{
    const std::array<char16_t, 256> &table = unicodeTable();
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    const auto *src = reinterpret_cast<const unsigned char *>(bytes.data());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        dst[i] = table[src[i]];
    return out;
}

std::string toAnsi(const QString &text)
{
    return cp1252::encode(std::u16string_view(reinterpret_cast<const char16_t *>(text.utf16()),
                                              static_cast<std::size_t>(text.size())));
}
