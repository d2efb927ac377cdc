#pragma once

#include "fieldtable.h"

#include <string_view>

// Field lines as udtool reads them, quickly for the lines most catalogues
// hold and through the catalogue library for any other.
namespace udtool {

// Whether the program reads an option line as a number at all.
bool readsAsNumber(std::string_view line);

} // namespace udtool
