// Any bytes as a catalogue and any record number: the loader ends, and what it
// finds agrees with reading the file line by line.
#include "fuzzfile.h"
#include "linereader.h"
#include "recordreader.h"
#include "unitformat.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the record: -2 .. 5.
    const int k = static_cast<int>(data[0] % 8) - 2;
    writeInput(fuzzPath("invio.dat"), data + 1, size - 1);
    const unitfile::RecordLines record = unitfile::readRecord(fuzzPath("invio.dat"), k);

    // The same, line by line.
    unitfile::LineReader reader(fuzzPath("invio.dat"));
    bool found = k == -1;
    for (int counter = -1; !found && !reader.atEnd();) {
        if (unitfile::isMarker(reader.readLine()) && ++counter == k)
            found = true;
    }
    if (!found) {
        if (record.status != unitfile::RecordLines::Status::NotFound)
            std::abort();
        return 0;
    }
    if (record.fields.size() != unitfile::kFieldCount)
        std::abort();
    for (const std::string &field : record.fields) {
        if (std::string(reader.readLine()) != field)
            std::abort();
    }
    std::vector<std::string> narrative;
    bool ended = false;
    while (!reader.atEnd()) {
        const std::string line(reader.readLine());
        if (line.size() == 1 && line[0] == unitfile::kTerminator) {
            ended = true;
            break;
        }
        if (!unitfile::isTerminator(line))
            narrative.push_back(line);
    }
    if (narrative != record.narrative)
        std::abort();
    if ((record.status == unitfile::RecordLines::Status::Found) != ended)
        std::abort();
    return 0;
}
