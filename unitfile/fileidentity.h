#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>

namespace unitfile {

// What tells one state of a file from another without reading it: another
// copy of the program that saves either renames a new file over it or
// appends to it, and either way one of these changes.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    long long size = 0;
    long long modifiedNs = 0;
    bool operator==(const FileIdentity &) const = default;
};

// The identity of the file found under that name, or none when it is missing.
std::optional<FileIdentity> identityOf(const std::string &fileName);

#ifndef _WIN32
// Whether the file open as fd is still the one under path itself (not a link
// to it): a file locked by one process may meanwhile have been removed or
// renamed over by another, and the lock then holds nothing.
bool stillNamed(int fd, const std::string &path);
#endif

// Where entry k of a title list stands in the list read again later, when
// that can be told for sure: at the same place when the old list is the
// start of the new one (units were only added), else at the one place its
// title has in the new list. -1 when k is -1, or the title is gone, or not
// unique in either list. Any list of comparable titles will do.
template <typename List>
int followEntry(int k, const List &before, const List &after)
{
    if (k < 0 || k >= static_cast<int>(before.size()))
        return -1;
    if (after.size() >= before.size() && std::equal(before.begin(), before.end(), after.begin()))
        return k;
    const auto &title = before[k];
    // A title the old list held twice cannot say which of its units is which.
    if (std::count(before.begin(), before.end(), title) != 1)
        return -1;
    const auto first = std::find(after.begin(), after.end(), title);
    if (first == after.end() || std::find(std::next(first), after.end(), title) != after.end())
        return -1;
    return static_cast<int>(std::distance(after.begin(), first));
}

} // namespace unitfile
