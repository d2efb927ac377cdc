#include "titleindex.h"

#include "linereader.h"

namespace unitfile {

void readTitles(const std::string &fileName, std::vector<std::string> &titles)
{
    LineReader reader(fileName);
    while (reader.skipToMarker())
        titles.emplace_back(reader.readLine());
}

} // namespace unitfile
