#include "recordreader.h"

#include "filenames.h"
#include "unitformat.h"

#include <algorithm>

namespace unitfile {
namespace {

// A reader reading a record needs little room: most records are a few KiB.
constexpr std::size_t kRecordChunk = 64 << 10;

// The 43 field lines, the narrative and the terminator, after the marker.
void readBody(LineReader &reader, RecordRead &record)
{
    Unit &unit = record.unit;
    unit.terminator.clear(); // set only when read
    record.status = RecordRead::Status::Incomplete;
    unit.fields.reserve(kFieldCount);
    try {
        for (int p = 1; p <= kFieldCount; ++p)
            reader.readLineInto(unit.fields.emplace_back());
        for (;;) {
            if (reader.atEnd())
                return;
            std::string &line = unit.narrative.emplace_back();
            reader.readLineInto(line);
            if (line.size() == 1 && line[0] == kTerminator) {
                unit.narrative.pop_back();
                unit.terminator.assign(1, kTerminator); // the line is that byte alone
                break;
            }
        }
    } catch (const IoError &e) {
        record.error = e;
        return;
    }
    record.status = RecordRead::Status::Found;
}

} // namespace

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
    readBody(reader, record);
    return record;
}

RecordRead readRecord(const std::string &fileName, int k)
{
    LineReader reader(fileName);
    return readRecord(reader, k);
}

std::optional<RecordRead> readRecordAt(LineReader &reader, std::string_view before)
{
    if (!endsLine(before) || reader.atEnd())
        return std::nullopt;
    const std::string_view first = reader.readLine();
    if (!isMarker(first))
        return std::nullopt;
    RecordRead record;
    record.unit.marker.assign(first);
    readBody(reader, record);
    return record;
}

std::optional<RecordRead> readRecordAt(const std::string &fileName, const FileIdentity &scanned, long long offset)
{
    const std::string path = resolveFileName(fileName);
    // Checked before and after: a file renamed over the catalogue meanwhile,
    // or written in place, shows in one of the two.
    if (offset < 0 || offset >= scanned.size || identityOf(path) != scanned)
        return std::nullopt;
    auto file = std::make_unique<InputFile>(path);
    const long long from = std::max(0LL, offset - 2);
    file->seekTo(from);
    char before[2];
    const std::size_t want = static_cast<std::size_t>(offset - from);
    if (file->read(before, want) != want)
        return std::nullopt;
    LineReader reader(std::move(file), kRecordChunk);
    std::optional<RecordRead> record = readRecordAt(reader, std::string_view(before, want));
    reader.close();
    if (identityOf(path) != scanned)
        return std::nullopt;
    return record;
}

} // namespace unitfile
