/*
 * Reads a catalogue line by line and hands each record to the caller's visitor as soon as it ends.
 * A marker line opens a record; the lines after it fill the fields by position, and once those are
 * full the rest is narrative until a terminator, another marker or the end of input. The visitor
 * gets the same object every time, overwritten by the next record, so it must copy what it wants
 * to keep.
 */
#include "catalogscan.h"

#include "fieldtable.h"
#include "unitformat.h"

namespace unitfile {

FileNotes scanCatalogue(LineReader &reader, const RecordVisitor &onRecord, Keep keeping)
{
    const bool everything = keeping == Keep::Everything;
    // Indexed by field position, which starts at 1, hence the extra slot.
    std::vector<bool> kept(kFieldCount + 1, everything);
    kept[kTitlePosition] = true;
    for (int p : positionsOf(FieldEncoding::Option))
        kept[static_cast<std::size_t>(p)] = true;
    FileNotes notes;
    // One record object serves the whole file: its strings keep their room
    // from one record to the next.
    ScannedRecord current;
    Unit &unit = current.unit;
    bool inRecord = false;
    std::size_t fields = 0;
    std::size_t narrative = 0;
    int markers = 0;

    const auto finish = [&](std::string_view terminator) {
        unit.terminator.assign(terminator);
        // Cuts off what a longer record left behind: after 12 narrative lines, a record with 3
        // reuses the first three strings and drops the rest.
        unit.fields.resize(fields);
        unit.narrative.resize(narrative);
        onRecord(current);
        inRecord = false;
    };
    const auto open = [&](std::string_view marker) {
        current.number = markers++;
        unit.marker.assign(marker);
        current.titleIsMarker = false;
        current.lfFields.clear();
        current.lfNarrativeLines = 0;
        current.hiddenTerminatorLines = 0;
        fields = narrative = 0;
        inRecord = true;
    };
    const auto keep = [](std::vector<std::string> &lines, std::size_t &count, std::string_view line, bool copy) {
        if (count >= lines.size())
            lines.emplace_back();
        if (copy)
            lines[count].assign(line);
        // Counted even when not copied, so later fields keep their positions; a skipped slot is
        // empty because its position is skipped in every record.
        ++count;
    };

    while (!reader.atEnd()) {
        const std::string_view line = reader.readLine();
        const bool lf = line.find('\n') != std::string_view::npos;
        const bool marker = isMarker(line);
        if (!inRecord) {
            if (marker) {
                open(line);
            } else {
                notes.lfLinesOutsideRecords += lf;
                notes.linesBeforeFirstRecord += markers == 0;
            }
            continue;
        }
        if (fields < static_cast<std::size_t>(kFieldCount)) {
            if (marker) {
                // The loader counts this line as the next record's marker.
                if (fields + 1 == static_cast<std::size_t>(kTitlePosition)) {
                    // The line serves twice: as this record's title and, below, as the marker of
                    // the next record.
                    current.titleIsMarker = true;
                    keep(unit.fields, fields, line, true);
                }
                finish({});
                open(line);
                continue;
            }
            if (lf)
                current.lfFields.push_back(static_cast<int>(fields) + 1);
            keep(unit.fields, fields, line, kept[fields + 1]);
            continue;
        }
        // Tested only once the fields are full; before that, a lone terminator is stored as a
        // field value.
        if (line.size() == 1 && line[0] == kTerminator) {
            finish(line);
            continue;
        }
        if (marker) {
            finish({});
            open(line);
            continue;
        }
        // The program does not show a line made of the terminator and
        // spaces, yet the line is part of the record.
        current.hiddenTerminatorLines += isTerminator(line);
        current.lfNarrativeLines += lf;
        // Otherwise the narrative stays empty and only the two counters above record its lines.
        if (everything)
            keep(unit.narrative, narrative, line, true);
    }
    if (inRecord)
        finish({});

    if (reader.position() < reader.sourceSize()) {
        // The Ctrl-Z itself is not counted as hidden: stopping at 40 of 100 bytes gives offset 40
        // and 59 hidden bytes.
        notes.ctrlZOffset = reader.position();
        notes.hiddenBytes = reader.sourceSize() - reader.position() - 1;
    }
    return notes;
}

FileNotes scanCatalogue(const std::string &fileName, const RecordVisitor &onRecord, Keep keep)
{
    LineReader reader(fileName);
    return scanCatalogue(reader, onRecord, keep);
}

} // namespace unitfile
