/*
 * Takes a snapshot of a file's device, index, size and write time, so that two snapshots can be
 * compared to see whether the file was replaced or changed. identityOf first resolves the name
 * regardless of letter case, then asks the system, through a handle on Windows and stat elsewhere.
 * A failure at any step gives no identity instead of an error.
 */
#include "fileidentity.h"

#include "filenames.h"

#ifdef _WIN32
#include "winfile.h"
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace unitfile {

#ifdef _WIN32

// The volume and file index tell one file from another (stat's inode is
// always 0 there), and the last write time counts in 100 ns steps.
std::optional<FileIdentity> identityOf(const std::string &fileName)
{
    // Access 0 asks for attributes only, and full sharing lets other processes keep reading,
    // writing, renaming or deleting the file meanwhile.
    HANDLE h = CreateFileW(win::widen(resolveFileName(fileName)).c_str(), 0,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(h, &info);
    CloseHandle(h);
    if (!known)
        return std::nullopt;
    // Widened before the shift, since a DWORD has only 32 bits: high 1 and low 5 give 4294967301.
    const auto join = [](DWORD high, DWORD low) { return (static_cast<std::uint64_t>(high) << 32) | low; };
    FileIdentity id;
    id.device = info.dwVolumeSerialNumber;
    id.inode = join(info.nFileIndexHigh, info.nFileIndexLow);
    id.size = static_cast<long long>(join(info.nFileSizeHigh, info.nFileSizeLow));
    id.modifiedNs =
        static_cast<long long>(join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime)) * 100;
    return id;
}

#else

// Compares the open descriptor with what the path names now. lstat does not follow a link, so a
// link put at path has its own inode and gives false, as does a failure of either call.
bool stillNamed(int fd, const std::string &path)
{
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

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
#else
    // Seconds and nanoseconds in one count: 2 s and 5 ns give 2000000005.
    id.modifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
#endif
    return id;
}

#endif

} // namespace unitfile
