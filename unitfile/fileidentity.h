#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

// Where entry k of a title list stands in the list read again later, when
// that can be told for sure: at the same place when the old list is the
// start of the new one (units were only added), else at the one place its
// title has in the new list. -1 when k is -1, or the title is gone or not
// unique any more.
int followEntry(int k, const std::vector<std::string> &before, const std::vector<std::string> &after);

} // namespace unitfile
