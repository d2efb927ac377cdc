#include "fileidentity.h"

#include "filenames.h"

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

} // namespace unitfile
