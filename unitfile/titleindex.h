#pragma once

#include <string>
#include <vector>

#include "linereader.h"

namespace unitfile {

// Appends to titles, in file order, the line that follows every marker line of
// the file: one entry per record, untrimmed. The line read as a title is not
// itself examined for a marker. Throws IoError; titles then keeps what was
// appended before the failure.
void readTitles(LineReader &reader, std::vector<std::string> &titles);
void readTitles(const std::string &fileName, std::vector<std::string> &titles);

} // namespace unitfile
