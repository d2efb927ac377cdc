// Any bytes as a catalogue: the title index ends, and lists as many titles as
// there are markers outside title lines.
#include "fuzzfile.h"
#include "linereader.h"
#include "titleindex.h"
#include "unitformat.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    writeInput(fuzzPath("invio.dat"), data, size);
    std::vector<std::string> titles;
    unitfile::readTitles(fuzzPath("invio.dat"), titles);

    std::vector<std::string> expected;
    unitfile::LineReader reader(fuzzPath("invio.dat"));
    while (!reader.atEnd()) {
        if (unitfile::isMarker(reader.readLine()))
            expected.emplace_back(reader.readLine());
    }
    if (titles != expected)
        std::abort();
    return 0;
}
