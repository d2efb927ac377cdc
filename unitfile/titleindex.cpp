#include "titleindex.h"

#include "linereader.h"
#include "unitformat.h"

namespace unitfile {

void readTitles(const std::string &fileName, std::vector<std::string> &titles)
{
    LineReader reader(fileName);
    while (!reader.atEnd()) {
        if (isMarker(reader.readLine()))
            titles.emplace_back(reader.readLine());
    }
}

} // namespace unitfile
