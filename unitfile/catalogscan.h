#pragma once

#include <functional>
#include <string>
#include <vector>

#include "linereader.h"
#include "unit.h"

// One pass over a catalogue, finding its records as the program's loader
// numbers them (every marker line opens the next record) and noting what in
// the file would surprise the program.
namespace unitfile {

struct ScannedRecord {
    int number = 0;
    // Lines as read: fields stop short when the next marker comes first, the
    // narrative holds every line, and the terminator is empty when missing.
    Unit unit;
    bool titleIsMarker = false; // the title line is itself a marker line
    std::vector<int> lfFields;  // positions whose line holds an LF alone
    int lfNarrativeLines = 0;
    int hiddenTerminatorLines = 0; // narrative lines trimming to the terminator
};

struct FileNotes {
    int linesBeforeFirstRecord = 0;
    int lfLinesOutsideRecords = 0;
    long long ctrlZOffset = -1; // where a Ctrl-Z ends the readable content
    long long hiddenBytes = 0;  // bytes after it
};

// What of each record's lines a scan copies for its caller.
enum class Keep {
    Everything,
    // The title and the option lines only: the other fields come empty, the
    // narrative lines are counted, not copied.
    TitleAndOptions,
};

using RecordVisitor = std::function<void(const ScannedRecord &)>;

// Calls onRecord for every record in file order. Throws IoError.
FileNotes scanCatalogue(LineReader &reader, const RecordVisitor &onRecord, Keep keep = Keep::Everything);
FileNotes scanCatalogue(const std::string &fileName, const RecordVisitor &onRecord, Keep keep = Keep::Everything);

} // namespace unitfile
