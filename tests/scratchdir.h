#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// A fresh directory that is the current directory while the object lives,
// since the program finds its files by bare name.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;

    const std::filesystem::path &path() const { return m_path; }

private:
    std::filesystem::path m_path;
    std::filesystem::path m_previous;
};

void writeFile(const std::string &name, std::string_view bytes);
std::string readFile(const std::string &name);

// Catalogue text built line by line, each line ended by CR LF.
std::string crlf(const std::vector<std::string> &lines);

// The 43 field lines of a plausible record with the given title; positions
// can be changed before it is put into a file.
std::vector<std::string> sampleFields(const std::string &title);

// A whole record: marker, fields, narrative, terminator, CR LF line ends.
std::string recordBytes(const std::vector<std::string> &fields, const std::vector<std::string> &narrative);

// A folder the program starts in: the catalogue, a readme and the six data
// files it requires.
void writeProgramFolder(const std::string &catalogue, const std::string &readme = "Istruzioni\r\n");
