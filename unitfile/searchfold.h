#pragma once

#include <string>
#include <string_view>
#include <vector>

// Text folded for searching as the web catalogue's search folds it: letters
// in lower case with their accents taken off (canonical decomposition, the
// combining marks dropped, lower case; typographic apostrophes as the plain
// one), so "Abilità" and "ABILITA" meet, and "l’area" and "l'area".
namespace searchfold {

// The folded byte of a Windows-1252 byte. Every character of the code page
// folds to one that has a byte too. Control bytes fold to a space, so the
// folded text of a line never holds a line end.
unsigned char foldedByte(unsigned char byte);

// Appends the folded bytes.
void appendFolded(std::string_view bytes, std::string &out);

// The folded byte of one character of a query that is neither white space
// nor a combining mark, as queryWords folds it: a space for a control
// character, which parts words; -1 for a character Windows-1252 lacks.
int foldedQueryByte(char16_t c);

// The words of a query, folded. The query should come decomposed (NFD) and
// in lower case, as the page's search has it: combining marks are dropped
// here and words split at white space. A character with no Windows-1252 byte
// becomes a NUL byte, which no folded text holds, so its word matches
// nothing.
std::vector<std::string> queryWords(std::u16string_view query);

} // namespace searchfold
