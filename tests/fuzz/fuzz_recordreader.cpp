// Any bytes as a catalogue and any record number: the loader ends, and what it
// finds agrees with reading the file line by line.
#include "linereader.h"
#include "recordreader.h"
#include "unitformat.h"

#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the record: -2 .. 5.
    const int k = static_cast<int>(data[0] % 8) - 2;
    const std::string_view input(reinterpret_cast<const char *>(data + 1), size - 1);
    unitfile::LineReader recordReader(std::make_unique<unitfile::MemorySource>(input));
    const unitfile::RecordRead record = unitfile::readRecord(recordReader, k);

    // The same, line by line.
    unitfile::LineReader reader(std::make_unique<unitfile::MemorySource>(input));
    // For k == -1 nothing is searched: the record starts at the first line and its marker stays
    // empty. For k == -2 the counter never matches, so NotFound is expected.
    bool found = k == -1;
    std::string marker;
    for (int counter = -1; !found && !reader.atEnd();) {
        const std::string line(reader.readLine());
        // The counter moves only on marker lines: with k == 1 the first marker makes it 0 and the
        // second 1.
        if (unitfile::isMarker(line) && ++counter == k) {
            found = true;
            marker = line;
        }
    }
    if (!found) {
        if (record.status != unitfile::RecordRead::Status::NotFound)
            std::abort();
        return 0;
    }
    if (record.unit.marker != marker || record.unit.fields.size() != unitfile::kFieldCount)
        std::abort();
    for (const std::string &field : record.unit.fields) {
        // Past the end readLine gives an empty line, so fields cut off by the end of the input
        // must come back empty.
        if (std::string(reader.readLine()) != field)
            std::abort();
    }
    std::vector<std::string> narrative;
    bool ended = false;
    // Everything up to a line holding the terminator alone is narrative, marker lines included.
    while (!reader.atEnd()) {
        const std::string line(reader.readLine());
        if (line.size() == 1 && line[0] == unitfile::kTerminator) {
            ended = true;
            break;
        }
        narrative.push_back(line);
    }
    if (narrative != record.unit.narrative)
        std::abort();
    // Status and terminator text must both tell whether the closing line was met; a record that
    // runs into the end has neither.
    if ((record.status == unitfile::RecordRead::Status::Found) != ended || ended == record.unit.terminator.empty())
        std::abort();
    return 0;
}
