#pragma once

#include "jsonreader.h"

#include <cstddef>
#include <string>
#include <vector>

namespace udtool {

// A units file's JSON text, read into memory as far as the JSON reader can need it: reading stops
// at the first byte after which nothing can change what the reader says,
// and long runs of white space are kept as their first byte, so that an
// endless stream is refused, or read, in the memory that what it holds
// takes. Failures throw FileFailure naming the file.
class FileBytes {
public:
    explicit FileBytes(const std::string &path);
    ~FileBytes();
    FileBytes(const FileBytes &) = delete;
    FileBytes &operator=(const FileBytes &) = delete;

    // The text kept, with where its bytes lie in the file.
    JsonText view() const { return JsonText({m_data, m_size}, m_marks); }

private:
    char *m_data = nullptr;
    std::size_t m_capacity = 0;
    std::size_t m_size = 0;
    std::vector<SourceMark> m_marks;

    void grow(std::size_t wanted);
};

} // namespace udtool
