#include "titleindex.h"

#include "fieldtable.h"
#include "unitformat.h"

namespace unitfile {

static_assert(kTitlePosition == 1, "the title list reads the line right after each marker");

void readTitles(LineReader &reader, const TitleVisitor &visit, std::vector<long long> &markers)
{
    while (reader.skipToMarker()) {
        markers.push_back(reader.markerPosition());
        reader.atEnd(); // passes an LF left from the marker line's chunk
        const long long at = reader.position();
        const std::string_view title = reader.readLine();
        // The list does not look for a marker in a title line; the loader does.
        if (isMarker(title))
            markers.push_back(at);
        visit(title);
    }
}

void readTitles(LineReader &reader, std::vector<std::string> &titles)
{
    std::vector<long long> markers;
    readTitles(
        reader, [&titles](std::string_view title) { titles.emplace_back(title); }, markers);
}

void readTitles(const std::string &fileName, std::vector<std::string> &titles)
{
    LineReader reader(fileName);
    readTitles(reader, titles);
}

} // namespace unitfile
