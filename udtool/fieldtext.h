#pragma once

#include "fieldtable.h"

#include <string_view>

// Field lines as udtool reads them, quickly for the lines most catalogues
// hold and through the catalogue library for any other.
namespace udtool {

// The option an option line selects when it is a number as Save writes it:
// -1 for none, or the index of one of the group's options.
bool plainOption(const unitfile::FieldSpec &f, std::string_view line, int &value);

// The text of the option an option line selects, as the program shows it
// ("" for none, or for a line that is not a number).
std::string_view optionText(const unitfile::FieldSpec &f, std::string_view line);

// Whether the program reads an option line as a number at all.
bool readsAsNumber(std::string_view line);

} // namespace udtool
