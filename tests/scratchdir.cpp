/*
 * Sets up the surroundings of a test: a temporary directory made current for the life of one
 * object, and files written into it by bare name. A record is built from field and narrative
 * lines, framed by its marker and terminator, given CR LF ends and written in binary so no byte is
 * translated. The directory must be entered first, because relative names follow the current
 * directory of the whole process.
 */
#include "scratchdir.h"

#include "unitformat.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

ScratchDir::ScratchDir() : m_previous(fs::current_path())
{
#ifdef _WIN32
    // No mkdtemp there: a random name, made only when it is free.
    std::random_device random;
    // A name already taken makes create_directory return false, so another is tried; the 101st
    // failure throws.
    for (int attempt = 0; m_path.empty(); ++attempt) {
        const fs::path candidate = fs::temp_directory_path() / ("orbelo-test-" + std::to_string(random()));
        if (fs::create_directory(candidate))
            m_path = candidate;
        else if (attempt == 100)
            throw std::runtime_error("cannot create a scratch directory");
    }
#else
    // mkdtemp writes the chosen name over the six X's, so the pattern must be a modifiable string.
    std::string pattern = (fs::temp_directory_path() / "orbelo-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a scratch directory");
    m_path = pattern;
#endif
    fs::current_path(m_path);
}

ScratchDir::~ScratchDir()
{
    // The error_code overloads keep the destructor from throwing. Leaving comes before removal, as
    // Windows will not delete a current directory.
    std::error_code ec;
    fs::current_path(m_previous, ec);
    fs::remove_all(m_path, ec);
}

void writeFile(const std::string &name, std::string_view bytes)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + name);
}

std::string readFile(const std::string &name)
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string crlf(const std::vector<std::string> &lines)
{
    std::string out;
    for (const std::string &line : lines)
        out += line + "\r\n";
    return out;
}

std::vector<std::string> sampleFields(const std::string &title)
{
    // Position p sits at index p - 1. Numbers are padded to their box: position 19 is " 20",
    // position 20 "  30".
    return {
        title,
        "BOEE01200T",
        "2003/04",
        "14/02/04",
        "Anna Bianchi",
        "Motorio",
        "2A",
        "LETTURA",
        "Lettura della parola",
        "Aula di classe",
        "Computer",
        "Individuale",
        " 1",
        "30",
        " 2",
        "30",
        "  ",
        "  ",
        " 20",
        "  30",
        "Cartellone",
        "Leggo anch'io",
        "1",
        "Luca Neri",
        "0",
        "2",
        "2",
        "2",
        "0",
        "1",
        "T",
        "F",
        "T",
        "F",
        "F",
        "F",
        "F",
        "F",
        "T",
        "Edizioni Sole",
        "1999",
        "L. 90.000",
        "Via Roma 1, Bologna",
    };
}

std::string recordBytes(const std::vector<std::string> &fields, const std::vector<std::string> &narrative)
{
    std::vector<std::string> lines{"\xE7"};
    lines.insert(lines.end(), fields.begin(), fields.end());
    lines.insert(lines.end(), narrative.begin(), narrative.end());
    lines.emplace_back("\xA7");
    return crlf(lines);
}

void writeProgramFolder(const std::string &catalogue, const std::string &readme)
{
    writeFile("invio.dat", catalogue);
    writeFile("leggimi.txt", readme);
    // The catalogue and readme are skipped here so the filler line does not overwrite them.
    for (const std::string name : unitfile::kRequiredFiles) {
        if (name != unitfile::kUnitFileName && name != unitfile::kReadmeFileName)
            writeFile(name, crlf({"voce"}));
    }
}
