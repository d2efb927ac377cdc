#include "fileidentity.h"

#include "filenames.h"

#include <algorithm>
#include <sys/stat.h>

namespace unitfile {

std::optional<FileIdentity> identityOf(const std::string &fileName)
{
    struct stat st {};
    if (::stat(resolveFileName(fileName).c_str(), &st) != 0)
        return std::nullopt;
    FileIdentity id;
    id.device = static_cast<std::uint64_t>(st.st_dev);
    id.inode = static_cast<std::uint64_t>(st.st_ino);
    id.size = static_cast<long long>(st.st_size);
#if defined(__APPLE__)
    id.modifiedNs = static_cast<long long>(st.st_mtimespec.tv_sec) * 1000000000LL + st.st_mtimespec.tv_nsec;
#elif defined(_WIN32)
    id.modifiedNs = static_cast<long long>(st.st_mtime) * 1000000000LL;
#else
    id.modifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
#endif
    return id;
}

int followEntry(int k, const std::vector<std::string> &before, const std::vector<std::string> &after)
{
    if (k < 0 || static_cast<std::size_t>(k) >= before.size())
        return -1;
    if (after.size() >= before.size() && std::equal(before.begin(), before.end(), after.begin()))
        return k;
    const std::string &title = before[static_cast<std::size_t>(k)];
    const auto first = std::find(after.begin(), after.end(), title);
    if (first == after.end() || std::find(first + 1, after.end(), title) != after.end())
        return -1;
    return static_cast<int>(first - after.begin());
}

} // namespace unitfile
