// Any bytes as a catalogue: every complete record the scanner finds is the
// record the loader reads under the same number.
#include "catalogscan.h"
#include "linereader.h"
#include "recordreader.h"

#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    const auto source = [input] { return std::make_unique<unitfile::MemorySource>(input); };
    unitfile::LineReader scanner(source());
    int expected = 0;
    unitfile::scanCatalogue(scanner, [&](const unitfile::ScannedRecord &r) {
        if (r.number != expected++)
            std::abort();
        if (!r.unit.complete())
            return;
        unitfile::LineReader reader(source());
        const unitfile::RecordRead read = unitfile::readRecord(reader, r.number);
        const unitfile::Unit &u = read.unit;
        if (read.status != unitfile::RecordRead::Status::Found || u.marker != r.unit.marker ||
            u.fields != r.unit.fields || u.narrative != r.unit.narrative || u.terminator != r.unit.terminator)
            std::abort();
    });
    return 0;
}
