#pragma once

#include "largepages.h"

#include <memory>
#include <string>
#include <string_view>

namespace udtool {

// The whole content of a file, read into memory (of large pages where the
// system gives them). Failures throw FileFailure naming the file.
class FileBytes {
public:
    explicit FileBytes(const std::string &path);
    ~FileBytes();
    FileBytes(const FileBytes &) = delete;
    FileBytes &operator=(const FileBytes &) = delete;

    std::string_view view() const { return m_view; }

private:
    std::unique_ptr<unitfile::LargeBuffer> m_large;
    std::string m_copy;
    std::string_view m_view;
};

} // namespace udtool
