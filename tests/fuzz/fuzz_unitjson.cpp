// Any text as a units file, read as add reads it: the records, or a
// refusal with a message, and nothing the sanitizers object to.
#include "jsonreader.h"
#include "unitjsonreader.h"

#include <cstdint>
#include <exception>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view json(reinterpret_cast<const char *>(data), size);
    try {
        const unitfile::RecordBatch records =
            unitjson::readRecords(json, unitfile::RecordForm{.keepBlankNarrativeLines = true});
        if (records.bytes().empty() != (records.size() == 0))
            __builtin_trap();
    } catch (const std::exception &) {
        // A refusal is an answer.
    }
    return 0;
}
