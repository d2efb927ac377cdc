#pragma once

#include <string>
#include <string_view>

namespace udtool {

// The whole content of a file, mapped into memory where the system allows
// it (a large export is then never copied), read otherwise. Failures throw
// FileFailure naming the file.
class FileBytes {
public:
    explicit FileBytes(const std::string &path);
    ~FileBytes();
    FileBytes(const FileBytes &) = delete;
    FileBytes &operator=(const FileBytes &) = delete;

    std::string_view view() const { return m_view; }

private:
    std::string m_copy;
    void *m_map = nullptr;
    std::size_t m_mapSize = 0;
    std::string_view m_view;
};

} // namespace udtool
