#pragma once

#include <QString>

#include <string>
#include <string_view>

// Catalogue bytes (Windows-1252) to screen text and back. Every byte has a
// character of its own, so a value shown and saved unchanged keeps its bytes;
// a typed character with no Windows-1252 byte is stored as '?'.
QString fromAnsi(std::string_view bytes);
std::string toAnsi(const QString &text);
// The same into room for bytes.size() characters.
void decodeAnsi(std::string_view bytes, char16_t *into);
// Whether text is what the bytes read as, without making it of them.
bool readsAs(std::string_view bytes, QStringView text);
