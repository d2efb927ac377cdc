// Writes a large catalogue for trying the program and its benchmarks:
//   gencatalogue UNITS FILE [SEED]
#include "cataloguegenerator.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s UNITS FILE [SEED]\n", argv[0]);
        return 2;
    }
    try {
        generateCatalogue(argv[2], std::atoi(argv[1]),
                          argc > 3 ? static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10)) : 1u);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
