#pragma once

#include <functional>
#include <string>
#include <vector>

// One pass over a catalogue, finding its records as the program's loader
// numbers them (every marker line opens the next record) and noting what in
// the file would surprise the program.
namespace catalogscan {

struct Record {
    int number = 0;
    std::string marker;              // the marker line as read
    std::vector<std::string> fields; // up to 43; fewer when the record is cut short
    std::vector<std::string> narrative; // every line, those the program hides included
    std::string terminator;          // as read; empty when there is none
    bool terminated = false;
    bool titleIsMarker = false;      // the title line is itself a marker line
    std::vector<int> lfFields;       // positions whose line holds an LF alone
    int lfNarrativeLines = 0;
    int hiddenTerminatorLines = 0;   // narrative lines trimming to the terminator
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

// Calls onRecord for every record in file order. Throws unitfile::IoError.
FileNotes scan(const std::string &path, const std::function<void(const Record &)> &onRecord,
               Keep keep = Keep::Everything);

// The field positions that hold option numbers.
const std::vector<int> &optionPositions();

// The Italian name of each field position (1..43), unique: the caption shown
// for it, the repeated daily minutes named as such.
const std::vector<std::string> &fieldNames();

} // namespace catalogscan
