// Any text as a units file, read in parts by up to four threads, each part
// as small as a few bytes: the records, or the refusal and its message, are
// exactly those of one reader from the start.
#include "jsonreader.h"
#include "unitjson.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Outcome {
    std::string records;
    std::string refusal;
};

Outcome read(std::string_view json, const unitjson::Sharing &sharing)
{
    Outcome outcome;
    try {
        for (const unitfile::RecordBatch &batch :
             unitjson::readRecords(json, unitfile::RecordForm{.keepBlankNarrativeLines = true}, sharing))
            outcome.records += batch.bytes();
    } catch (const std::exception &e) {
        outcome.refusal = e.what();
        if (outcome.refusal.empty())
            outcome.refusal = "?";
    }
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte chooses the threads and the size of a part.
    const std::size_t threads = 2 + data[0] % 3;
    const std::size_t part = 1 + (data[0] >> 2) % 64;
    const std::string_view json(reinterpret_cast<const char *>(data + 1), size - 1);
    const Outcome alone = read(json, unitjson::Sharing{1, 1});
    const Outcome shared = read(json, unitjson::Sharing{threads, part});
    if (alone.records != shared.records || alone.refusal != shared.refusal) {
        std::fprintf(stderr, "one reader: %zu bytes, «%s»\n%zu threads, parts from %zu bytes: %zu bytes, «%s»\n",
                     alone.records.size(), alone.refusal.c_str(), threads, part, shared.records.size(),
                     shared.refusal.c_str());
        std::abort();
    }
    return 0;
}
