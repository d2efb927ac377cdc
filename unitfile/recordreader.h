#pragma once

#include <optional>
#include <string>
#include <vector>

#include "errors.h"
#include "unitformat.h"

namespace unitfile {

// One unit record as read from the file, before it is shown.
struct RecordLines {
    enum class Status {
        Found,      // marker, 43 field lines, narrative and terminator were read
        NotFound,   // the readable content ended before the record's marker
        Incomplete, // the content ended before the record's terminator
    };
    Status status = Status::NotFound;
    // Positions 1..43 at fields[0..42]; lines past the end of the content are
    // empty, as reads at the end yield. Fewer only when error is set.
    std::vector<std::string> fields;
    // Narrative lines in order; lines whose trimmed text is the terminator
    // byte (but that hold other bytes) are left out.
    std::vector<std::string> narrative;
    // A read failure after the marker was found: the lines before it are
    // kept, and the caller applies them before reporting it.
    std::optional<IoError> error;
};

// Reads record k: skips lines until the marker that brings a counter starting
// at -1 to k (k = -1 skips nothing), then the 43 field lines, then narrative
// lines up to the line that is exactly the terminator byte.
// Throws IoError when the file cannot be opened, or fails before the marker.
RecordLines readRecord(const std::string &fileName, int k);

} // namespace unitfile
