#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "errors.h"
#include "unit.h"

namespace unitfile {

// A save that is refused before the catalogue is touched.
class SaveRefused : public Error {
public:
    enum class Reason {
        RecordNotInFile, // the record to replace is not (or no longer) in the file
        RecordChanged,   // the record to replace no longer holds what was loaded
        HiddenByCtrlZ,   // a Ctrl-Z early in the file would hide an appended record
        LineEndInValue,  // a value holds a CR, which would split it into two lines
        Busy,            // another writer kept the catalogue locked
    };
    SaveRefused(Reason reason, int position = 0);
    Reason reason() const { return m_reason; }
    // The field position (1..43) of a value with a line end; 44 for the narrative.
    int position() const { return m_position; }

private:
    Reason m_reason;
    int m_position;
};

struct WriteOutcome {
    // The replaced record had no terminator before the end of the file or
    // the next record's marker; a terminator was written after the new one.
    bool oldRecordIncomplete = false;
};

// How the record's own lines are written, for tools that restore a record
// exactly as it was read (the program itself always writes the defaults).
struct RecordForm {
    bool keepBlankNarrativeLines = false;
};

// Stores a unit in the catalogue file: its marker line, its 43 fields, its
// narrative lines as shown, of which the blank ones are left out, and its
// terminator line (a plain one when it has none).
//  - k == -1 appends the record at the end of the file, which must exist (a
//    Ctrl-Z among its last 128 bytes cuts it there first, and a last line
//    without a line end is ended first).
//  - any other k replaces record k, rewriting the file with CR LF line ends;
//    the scratch file temp.tmp holds the new content afterwards.
// The file is either left as it was or holds the whole new content, at every
// moment: a failure part-way leaves it unchanged. Writers take turns (see
// CatalogueLock). A file that is a link is written through to its target,
// keeping its permissions, group and owner. loaded, when given for a
// replace, is record k as it was read before: the replace is refused when
// the file holds anything else there now. Throws IoError or SaveRefused.
WriteOutcome writeRecord(int k, const std::string &fileName, const Unit &unit, const RecordForm &form = {},
                         const Unit *loaded = nullptr);

// Appends the records of several units, as writeRecord(-1, ...) appends one,
// in one write and one flush to the disk: the file either gains all of them
// or, after a failure or a refusal, is left as it was. next gives the units
// one by one, filling in the unit it is handed (the same object each time,
// so that its strings keep their room) and returning false when there are no
// more; all of them are taken and checked before the file is touched, and
// whatever next throws leaves it untouched. No units leave it alone. Returns
// the number of units appended. Throws IoError or SaveRefused.
std::size_t appendRecords(const std::string &fileName, const std::function<bool(Unit &)> &next,
                          const RecordForm &form = {});

// Records made ready to append, each unit checked as it is added.
class RecordBatch {
public:
    explicit RecordBatch(const RecordForm &form = {}) : m_form(form) {}

    // Throws std::invalid_argument for a unit that is no record, SaveRefused
    // for a value with a line end; the batch is then as it was.
    void add(const Unit &unit);
    std::size_t size() const { return m_count; }
    // Room for so many bytes of records, taken at once.
    void reserve(std::size_t bytes) { m_bytes.reserve(bytes); }
    // The records' bytes, as they would be appended.
    std::string bytes() const;

private:
    friend std::size_t appendRecords(const std::string &fileName, const RecordBatch &records);
    RecordForm m_form;
    std::string m_bytes;
    std::size_t m_count = 0;
};

// Appends the batch's records exactly as appendRecords above does: all of
// them or, after a failure, none.
std::size_t appendRecords(const std::string &fileName, const RecordBatch &records);

} // namespace unitfile
