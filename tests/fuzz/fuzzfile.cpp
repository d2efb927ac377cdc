/*
 * Gives the fuzz targets a scratch folder and plain binary file access: an input is written out,
 * handed to the code under test by name, and read back whole for comparison.
 */
#include "fuzzfile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

std::string fuzzPath(const std::string &name)
{
    // Made on the first call and reused afterwards; mkdtemp replaces the X's inside the string
    // itself.
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "orbelo-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        return pattern;
    }();
    return folder + "/" + name;
}

void writeInput(const std::string &name, const std::uint8_t *data, std::size_t size)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
}

// A file that cannot be opened reads as empty.
std::string readWhole(const std::string &name)
{
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
