#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "linereader.h"

namespace unitfile {

// Appends to titles, in file order, the line that follows every marker line of
// the file: one entry per record, untrimmed. The line read as a title is not
// itself examined for a marker. Throws IoError; titles then keeps what was
// appended before the failure.
void readTitles(LineReader &reader, std::vector<std::string> &titles);
void readTitles(const std::string &fileName, std::vector<std::string> &titles);

// The same scan, handing each title to the caller as it is found, and noting
// where every record starts as the loader counts records: the offset (from
// the start of what the reader reads) of each marker line, a title line that
// is itself a marker line included. The title's bytes stay valid only during
// the call.
using TitleVisitor = std::function<void(std::string_view title)>;
void readTitles(LineReader &reader, const TitleVisitor &visit, std::vector<long long> &markers);

} // namespace unitfile
