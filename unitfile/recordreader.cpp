#include "recordreader.h"

namespace unitfile {

RecordRead readRecord(LineReader &reader, int k)
{
    RecordRead record;
    Unit &unit = record.unit;
    unit.marker.clear();
    unit.terminator.clear();

    // A counter that has passed k never comes back to it, so the end of the
    // content is the only other way out.
    for (int counter = -1; counter != k; ++counter) {
        if (!reader.skipToMarker())
            return record;
        if (counter + 1 == k)
            unit.marker.assign(reader.markerLine());
    }

    record.status = RecordRead::Status::Incomplete;
    unit.fields.reserve(kFieldCount);
    try {
        for (int p = 1; p <= kFieldCount; ++p)
            unit.fields.emplace_back(reader.readLine());
        for (;;) {
            if (reader.atEnd())
                return record;
            const std::string_view line = reader.readLine();
            if (line.size() == 1 && line[0] == kTerminator) {
                unit.terminator.assign(line);
                break;
            }
            unit.narrative.emplace_back(line);
        }
    } catch (const IoError &e) {
        record.error = e;
        return record;
    }
    record.status = RecordRead::Status::Found;
    return record;
}

RecordRead readRecord(const std::string &fileName, int k)
{
    LineReader reader(fileName);
    return readRecord(reader, k);
}

} // namespace unitfile
