#include "ansitext.h"

#include "cp1252.h"

QString fromAnsi(std::string_view bytes)
{
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar *dst = out.data();
    for (std::size_t i = 0; i < bytes.size(); ++i)
        dst[i] = QChar(cp1252::toUnicode(static_cast<unsigned char>(bytes[i])));
    return out;
}

std::string toAnsi(const QString &text)
{
    return cp1252::encode(std::u16string_view(reinterpret_cast<const char16_t *>(text.utf16()),
                                              static_cast<std::size_t>(text.size())));
}
