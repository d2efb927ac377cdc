#include "cataloguelock.h"

#include "errors.h"
#include "recordwriter.h"

#include <cerrno>
#include <thread>

#ifdef _WIN32
#include "winfile.h"
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace unitfile {
namespace {
constexpr std::chrono::milliseconds kRetry{20};
} // namespace

#ifdef _WIN32

namespace {

// Windows byte-range locks are mandatory: a lock on the catalogue's bytes
// would stop readers and the writer's own append. Writers lock one byte far
// past any catalogue's end instead, which no read or write ever touches.
constexpr DWORD kLockOffsetHigh = 0x40000000;

bool sameFile(const BY_HANDLE_FILE_INFORMATION &a, const BY_HANDLE_FILE_INFORMATION &b)
{
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

} // namespace

CatalogueLock::CatalogueLock(const std::string &path, std::chrono::milliseconds patience)
{
    const std::wstring name = win::widen(path);
    const auto deadline = std::chrono::steady_clock::now() + patience;
    constexpr int kMissingRetries = 50; // a second, for a writer held up between its renames
    int missing = 0;
    for (;;) {
        // Opened for writing, as POSIX systems open it, and shared with
        // readers and with the rename that replaces the file.
        HANDLE h = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            // A writer replacing the catalogue where the system cannot rename
            // over an open file leaves its name missing for a moment.
            const DWORD err = GetLastError();
            if (err == ERROR_FILE_NOT_FOUND && ++missing <= kMissingRetries) {
                std::this_thread::sleep_for(kRetry);
                continue;
            }
            throw IoError(win::codeForOpenFailure(path, err));
        }
        BY_HANDLE_FILE_INFORMATION locked{};
        if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &locked) ||
            (locked.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            CloseHandle(h);
            throw IoError(kAccessDenied);
        }
        OVERLAPPED beyondEnd{};
        beyondEnd.OffsetHigh = kLockOffsetHigh;
        if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &beyondEnd)) {
            // A writer that renamed a new file over the catalogue while we
            // waited leaves us holding the old one: lock the new one instead.
            HANDLE now = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            BY_HANDLE_FILE_INFORMATION current{};
            const bool same =
                now != INVALID_HANDLE_VALUE && GetFileInformationByHandle(now, &current) && sameFile(current, locked);
            if (now != INVALID_HANDLE_VALUE)
                CloseHandle(now);
            if (same) {
                m_handle = h;
                return;
            }
            CloseHandle(h);
            continue;
        }
        const DWORD err = GetLastError();
        CloseHandle(h);
        if (err == ERROR_NOT_SUPPORTED || err == ERROR_INVALID_FUNCTION)
            return; // a file system without locks: writers cannot take turns there
        if (err != ERROR_LOCK_VIOLATION && err != ERROR_IO_PENDING)
            throw IoError(win::codeFromError(err));
        if (std::chrono::steady_clock::now() >= deadline)
            throw SaveRefused(SaveRefused::Reason::Busy);
        std::this_thread::sleep_for(kRetry);
    }
}

CatalogueLock::~CatalogueLock()
{
    // Closing the handle lets go of its lock.
    CloseHandle(static_cast<HANDLE>(m_handle));
}

#else

CatalogueLock::CatalogueLock(const std::string &path, std::chrono::milliseconds patience)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        // Opened for writing (network shares lock only files open so), without
        // waiting on a FIFO of that name.
        const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            throwFromErrno();
        struct stat locked {};
        if (::fstat(fd, &locked) != 0 || !S_ISREG(locked.st_mode)) {
            ::close(fd);
            throw IoError(kAccessDenied);
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // A writer that renamed a new file over the catalogue while we
            // waited leaves us holding the old one: lock the new one instead.
            struct stat now {};
            if (::stat(path.c_str(), &now) == 0 && now.st_ino == locked.st_ino && now.st_dev == locked.st_dev) {
                m_fd = fd;
                return;
            }
            ::close(fd);
            continue;
        }
        const int err = errno;
        ::close(fd);
        if (err == ENOLCK || err == EOPNOTSUPP || err == ENOSYS)
            return; // a file system without locks: writers cannot take turns there
        if (err != EWOULDBLOCK && err != EINTR)
            throw IoError(codeFromErrno(err));
        if (std::chrono::steady_clock::now() >= deadline)
            throw SaveRefused(SaveRefused::Reason::Busy);
        std::this_thread::sleep_for(kRetry);
    }
}

CatalogueLock::~CatalogueLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

#endif

} // namespace unitfile
