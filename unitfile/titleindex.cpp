#include "titleindex.h"

namespace unitfile {

void readTitles(LineReader &reader, std::vector<std::string> &titles)
{
    while (reader.skipToMarker())
        titles.emplace_back(reader.readLine());
}

void readTitles(const std::string &fileName, std::vector<std::string> &titles)
{
    LineReader reader(fileName);
    readTitles(reader, titles);
}

} // namespace unitfile
