#include "recordreader.h"

#include "linereader.h"

namespace unitfile {

RecordLines readRecord(const std::string &fileName, int k)
{
    RecordLines record;
    LineReader reader(fileName);

    // A counter that has passed k never comes back to it, so the end of the
    // content is the only other way out.
    for (int counter = -1; counter != k; ++counter) {
        if (!reader.skipToMarker())
            return record;
    }

    record.status = RecordLines::Status::Incomplete;
    record.fields.reserve(kFieldCount);
    try {
        for (int p = 1; p <= kFieldCount; ++p)
            record.fields.emplace_back(reader.readLine());
        for (;;) {
            if (reader.atEnd())
                return record;
            const std::string_view line = reader.readLine();
            if (line.size() == 1 && line[0] == kTerminator)
                break;
            if (!isTerminator(line))
                record.narrative.emplace_back(line);
        }
    } catch (const IoError &e) {
        record.error = e;
        return record;
    }
    record.status = RecordLines::Status::Found;
    return record;
}

} // namespace unitfile
