// Any bytes as a catalogue: the title index ends, and lists as many titles as
// there are markers outside title lines.
#include "linereader.h"
#include "titleindex.h"
#include "unitformat.h"

#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    std::vector<std::string> titles;
    unitfile::LineReader titleReader(std::make_unique<unitfile::MemorySource>(input));
    unitfile::readTitles(titleReader, titles);

    std::vector<std::string> expected;
    unitfile::LineReader reader(std::make_unique<unitfile::MemorySource>(input));
    while (!reader.atEnd()) {
        if (unitfile::isMarker(reader.readLine()))
            expected.emplace_back(reader.readLine());
    }
    if (titles != expected)
        std::abort();
    return 0;
}
