// Any bytes: the lines read one by one, the lines passed over to each
// marker and the lines echoed on the way must agree, whatever the chunk size.
#include "linereader.h"
#include "unitformat.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {
std::unique_ptr<unitfile::ByteSource> source(std::string_view bytes)
{
    return std::make_unique<unitfile::MemorySource>(bytes);
}

struct Collect : unitfile::ByteSink {
    std::string bytes;
    void put(std::string_view b) override { bytes.append(b); }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char *>(data), size);

    std::vector<std::string> lines;
    std::vector<std::string> markers;
    std::string echoed;
    {
        unitfile::LineReader reader(source(input));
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
        unitfile::LineReader reader(source(input), chunk);
        for (const std::string &line : lines) {
            if (reader.atEnd() || reader.readLine() != line)
                std::abort();
        }
        if (!reader.atEnd())
            std::abort();

        Collect echo;
        std::vector<std::string> found;
        unitfile::LineReader skipper(source(input), chunk);
        skipper.setEcho(&echo);
        while (skipper.skipToMarker())
            found.emplace_back(skipper.markerLine());
        if (found != markers || echo.bytes != echoed)
            std::abort();
    }
    return 0;
}
