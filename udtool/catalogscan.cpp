/*
 * Reads a catalogue in one pass and hands each record to a callback as soon as its end is known.
 * The pass is either outside a record or inside one; inside, lines fill the fields first and then
 * the narrative. A record ends at its terminator line, at the next marker or at the end of the
 * file. Oddities outside the records go into the returned notes.
 */
#include "catalogscan.h"

#include "fieldtable.h"
#include "filenames.h"
#include "linereader.h"
#include "unitformat.h"

#include <filesystem>

namespace catalogscan {

const std::vector<std::string> &fieldNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const unitfile::FieldSpec &f : unitfile::fieldTable()) {
            std::string name = f.label;
            while (!name.empty() && name.back() == ' ')
                name.pop_back();
            if (f.position == 16)
                name += " (ripetizione)";
            out.push_back(name);
        }
        return out;
    }();
    return names;
}

const std::vector<int> &optionPositions()
{
    static const std::vector<int> positions = [] {
        std::vector<int> out;
        for (const unitfile::FieldSpec &f : unitfile::fieldTable()) {
            if (f.encoding == unitfile::FieldEncoding::Option)
                out.push_back(f.position);
        }
        return out;
    }();
    return positions;
}

FileNotes scan(const std::string &path, const std::function<void(const Record &)> &onRecord, Keep keeping)
{
    const bool everything = keeping == Keep::Everything;
    std::vector<bool> kept(unitfile::kFieldCount + 1, everything);
    kept[1] = true;
    for (int p : optionPositions())
        kept[static_cast<std::size_t>(p)] = true;
    FileNotes notes;
    unitfile::LineReader reader(path);
    // One record object serves the whole file: its strings keep their room
    // from one record to the next.
    Record current;
    bool inRecord = false;
    std::size_t fields = 0;
    std::size_t narrative = 0;
    int markers = 0;

    // Cuts the vectors to the lines this record really has, since leftovers of a longer one may
    // follow them. The callback gets a reference to the shared object, so whatever must outlive
    // the call has to be copied.
    const auto finish = [&](bool terminated) {
        current.terminated = terminated;
        current.fields.resize(fields);
        current.narrative.resize(narrative);
        onRecord(current);
        inRecord = false;
    };
    const auto open = [&](std::string_view marker) {
        current.number = markers++;
        current.marker.assign(marker);
        current.terminator.clear();
        current.titleIsMarker = false;
        current.lfFields.clear();
        current.lfNarrativeLines = 0;
        current.hiddenTerminatorLines = 0;
        fields = narrative = 0;
        inRecord = true;
    };
    // A line that is not copied still takes its slot, so later fields keep their positions. Its
    // string is empty because a scan skips the same positions in every record.
    const auto keep = [](std::vector<std::string> &lines, std::size_t &count, std::string_view line, bool copy) {
        if (count >= lines.size())
            lines.emplace_back();
        if (copy)
            lines[count].assign(line);
        ++count;
    };

    while (!reader.atEnd()) {
        const std::string_view line = reader.readLine();
        const bool lf = line.find('\n') != std::string_view::npos;
        const bool marker = unitfile::isMarker(line);
        if (!inRecord) {
            if (marker) {
                open(line);
            } else {
                notes.lfLinesOutsideRecords += lf;
                // Lines between a terminated record and the next marker do not count here.
                notes.linesBeforeFirstRecord += markers == 0;
            }
            continue;
        }
        // The terminator is not looked for until all the fields are filled: a lone terminator line
        // met earlier becomes a field's text.
        if (fields < static_cast<std::size_t>(unitfile::kFieldCount)) {
            if (marker) {
                // The loader counts this line as the next record's marker.
                if (fields == 0) {
                    // If the marker of record 4 is followed by another marker, record 4 ends with
                    // that line as its only field and record 5 opens on the same line.
                    current.titleIsMarker = true;
                    keep(current.fields, fields, line, true);
                }
                finish(false);
                open(line);
                continue;
            }
            if (lf)
                current.lfFields.push_back(static_cast<int>(fields) + 1);
            keep(current.fields, fields, line, kept[fields + 1]);
            continue;
        }
        if (line.size() == 1 && line[0] == unitfile::kTerminator) {
            current.terminator = std::string(1, unitfile::kTerminator);
            finish(true);
            continue;
        }
        if (marker) {
            finish(false);
            open(line);
            continue;
        }
        // The program does not show a line made of the terminator and
        // spaces, yet the line is part of the record.
        current.hiddenTerminatorLines += unitfile::isTerminator(line);
        current.lfNarrativeLines += lf;
        if (everything)
            keep(current.narrative, narrative, line, true);
    }
    if (inRecord)
        finish(false);

    std::error_code ec;
    const auto size = static_cast<long long>(std::filesystem::file_size(unitfile::resolveFileName(path), ec));
    // The byte the reader stopped at is not itself counted as hidden: stopping at 90 in a file of
    // 100 bytes gives offset 90 and 9 hidden bytes. A failed size query leaves both notes at their
    // defaults.
    if (!ec && reader.position() < size) {
        notes.ctrlZOffset = reader.position();
        notes.hiddenBytes = size - reader.position() - 1;
    }
    return notes;
}

} // namespace catalogscan
