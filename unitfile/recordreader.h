#pragma once

#include <optional>
#include <string>

#include "errors.h"
#include "fileidentity.h"
#include "linereader.h"
#include "unit.h"

namespace unitfile {

// One unit record as the loader reads it, before it is shown.
struct RecordRead {
    enum class Status {
        Found,      // marker, 43 field lines, narrative and terminator were read
        NotFound,   // the readable content ended before the record's marker
        Incomplete, // the content ended before the record's terminator
    };
    Status status = Status::NotFound;
    // 43 fields (lines past the end of the content are empty, as reads at the
    // end yield; fewer only when error is set); the terminator only when Found.
    Unit unit;
    // A read failure after the marker was found: the lines before it are
    // kept, and the caller applies them before reporting it.
    std::optional<IoError> error;
};

// Reads record k: skips lines until the marker that brings a counter starting
// at -1 to k (k = -1 skips nothing), then the 43 field lines, then narrative
// lines up to the line that is exactly the terminator byte.
// Throws IoError when the file cannot be opened, or fails before the marker.
RecordRead readRecord(LineReader &reader, int k);
RecordRead readRecord(const std::string &fileName, int k);

// The record whose marker line the title scan found at offset, read without
// passing over the records before it: the same result as readRecord(k) for
// that record's k. Nothing when the file is no longer the one scanned (its
// identity changed) or no marker line starts at offset; the caller then
// reads by counting. Throws IoError as readRecord does.
std::optional<RecordRead> readRecordAt(const std::string &fileName, const FileIdentity &scanned, long long offset);
// The same on a reader that starts at offset, with the bytes just before it
// (up to two: what tells that a line starts there).
std::optional<RecordRead> readRecordAt(LineReader &reader, std::string_view before);

} // namespace unitfile
