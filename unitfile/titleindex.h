#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "inputfile.h"
#include "linereader.h"

namespace unitfile {

// The title list of a catalogue: the line that follows every marker line,
// one entry per record, untrimmed, in file order; and where every record
// starts as the loader counts records: the offset of each marker line, a
// title line that is itself a marker line included (the list does not look
// for a marker in a title line; the loader does).
class TitleIndex {
public:
    TitleIndex() = default;
    TitleIndex(TitleIndex &&) = default;
    TitleIndex &operator=(TitleIndex &&) = default;

    // Views of the index's own bytes, valid while the index lives, wherever
    // it is moved.
    const std::vector<std::string_view> &titles() const { return m_titles; }
    const std::vector<long long> &recordStarts() const { return m_recordStarts; }

    // Reads the index of the whole file, from its start, in place of what the
    // index held. A large file is read in parts at once, each on a thread of
    // its own (parts == 0: as many as the file's size and the machine make
    // worth it). Throws IoError; the index then holds what was read before
    // the failure.
    void read(const ByteSource &file, int parts = 0, std::size_t chunk = LineReader::kDefaultChunk);
    // The same from the reader's place on, in one pass.
    void read(LineReader &reader);

private:
    friend struct TitleScan;
    void addTitle(LineReader &reader, std::string_view title);
    void append(TitleIndex &&later);

    std::vector<std::string_view> m_titles;
    std::vector<long long> m_recordStarts;
    // The bytes, in blocks that never move; a title gathered across the
    // reader's chunks is kept as the string it was gathered in.
    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::vector<std::unique_ptr<std::string>> m_gathered;
    char *m_next = nullptr;
    std::size_t m_room = 0;
};

// The titles alone, as strings (tests and tools).
void readTitles(LineReader &reader, std::vector<std::string> &titles);
void readTitles(const std::string &fileName, std::vector<std::string> &titles);

} // namespace unitfile
