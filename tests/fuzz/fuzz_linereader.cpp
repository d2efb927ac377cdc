// Any bytes: the lines read one by one, the lines passed over to each
// marker and the lines echoed on the way must agree, whatever the chunk size.
#include "fuzzfile.h"
#include "linereader.h"
#include "unitformat.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {
struct Collect : unitfile::ByteSink {
    std::string bytes;
    void put(std::string_view b) override { bytes.append(b); }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    writeInput(fuzzPath("f.txt"), data, size);

    std::vector<std::string> lines;
    std::vector<std::string> markers;
    std::string echoed;
    {
        unitfile::LineReader reader(fuzzPath("f.txt"));
        while (!reader.atEnd()) {
            lines.emplace_back(reader.readLine());
            if (unitfile::isMarker(lines.back()))
                markers.push_back(lines.back());
            else
                echoed += lines.back() + "\r\n";
        }
        if (!reader.readLine().empty())
            std::abort(); // a read at the end yields an empty line
    }
    for (std::size_t chunk : {std::size_t(1), std::size_t(3), std::size_t(64)}) {
        unitfile::LineReader reader(fuzzPath("f.txt"), chunk);
        for (const std::string &line : lines) {
            if (reader.atEnd() || reader.readLine() != line)
                std::abort();
        }
        if (!reader.atEnd())
            std::abort();

        Collect echo;
        std::vector<std::string> found;
        unitfile::LineReader skipper(fuzzPath("f.txt"), chunk);
        skipper.setEcho(&echo);
        while (skipper.skipToMarker())
            found.emplace_back(skipper.markerLine());
        if (found != markers || echo.bytes != echoed)
            std::abort();
    }
    return 0;
}
