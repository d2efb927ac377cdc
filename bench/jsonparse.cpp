// The JSON half of the yardstick for udtool add: a simdjson DOM parse of a
// units file, with nothing done with the result but counting its units.
//   jsonparse FILE
#include <cstdio>

#include <simdjson.h>

int main(int argc, char *argv[])
{
    if (argc != 2)
        return 2;
    simdjson::dom::parser parser;
    simdjson::dom::element document;
    if (parser.load(argv[1]).get(document) != simdjson::SUCCESS)
        return 1;
    simdjson::dom::array units;
    const std::size_t count = document.get_array().get(units) == simdjson::SUCCESS ? units.size() : 1;
    std::printf("%zu\n", count);
    return 0;
}
