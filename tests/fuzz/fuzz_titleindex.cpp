// Any bytes as a catalogue: the title index ends, lists as many titles as
// there are markers outside title lines, read in parts at once it is the
// index read in one pass, and each record read from where the index says it
// starts is the record the loader finds by counting.
#include "linereader.h"
#include "recordreader.h"
#include "titleindex.h"
#include "unitformat.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

bool sameRecord(const unitfile::RecordRead &a, const unitfile::RecordRead &b)
{
    return a.status == b.status && a.unit.marker == b.unit.marker && a.unit.fields == b.unit.fields &&
           a.unit.narrative == b.unit.narrative && a.unit.terminator == b.unit.terminator &&
           a.error.has_value() == b.error.has_value();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the readers' chunk size, so that lines and line
    // ends fall across chunks.
    const std::size_t chunk = 1 + data[0] % 64;
    const std::string_view input(reinterpret_cast<const char *>(data + 1), size - 1);
    const auto from = [](std::string_view bytes) { return std::make_unique<unitfile::MemorySource>(bytes); };

    std::vector<std::string> expected;
    unitfile::LineReader reader(from(input));
    while (!reader.atEnd()) {
        if (unitfile::isMarker(reader.readLine()))
            expected.emplace_back(reader.readLine());
    }

    unitfile::TitleIndex index;
    unitfile::LineReader indexReader(from(input), chunk);
    index.read(indexReader);
    const std::vector<long long> &offsets = index.recordStarts();
    if (!std::equal(index.titles().begin(), index.titles().end(), expected.begin(), expected.end()) ||
        !std::is_sorted(offsets.begin(), offsets.end()))
        std::abort();

    // The second byte picks how many parts (small inputs make many short
    // parts, whose edges fall on every kind of line).
    const int parts = 1 + (size > 1 ? data[1] % 16 : 0);
    const unitfile::MemorySource whole(input);
    unitfile::TitleIndex inParts;
    inParts.read(whole, parts, chunk);
    if (inParts.titles() != index.titles() || inParts.recordStarts() != offsets)
        std::abort();
    for (std::size_t k = 0; k <= offsets.size(); ++k) {
        unitfile::LineReader countingReader(from(input), chunk);
        const unitfile::RecordRead counted = unitfile::readRecord(countingReader, static_cast<int>(k));
        if (k == offsets.size()) {
            // Past the last marker noted, the loader finds none either.
            if (counted.status != unitfile::RecordRead::Status::NotFound)
                std::abort();
            break;
        }
        const long long at = offsets[k];
        if (at < 0 || at >= static_cast<long long>(input.size()))
            std::abort();
        const std::size_t start = static_cast<std::size_t>(at);
        const std::size_t back = std::min<std::size_t>(start, 2);
        unitfile::LineReader atReader(from(input.substr(start)), chunk);
        const auto indexed = unitfile::readRecordAt(atReader, input.substr(start - back, back));
        if (!indexed || !sameRecord(*indexed, counted))
            std::abort();
    }
    return 0;
}
