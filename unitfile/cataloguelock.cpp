#include "cataloguelock.h"

#include "errors.h"
#include "recordwriter.h"

#include <cerrno>
#include <thread>

#ifdef _WIN32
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

CatalogueLock::CatalogueLock(const std::string &path, std::chrono::milliseconds patience)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        // Shared with readers, and with the rename that replaces the file.
        HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            const DWORD err = GetLastError();
            if (err != ERROR_SHARING_VIOLATION)
                throw IoError(err == ERROR_FILE_NOT_FOUND ? kFileNotFound : kAccessDenied);
        } else {
            OVERLAPPED whole{};
            if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole)) {
                m_handle = h;
                return;
            }
            CloseHandle(h);
        }
        if (std::chrono::steady_clock::now() >= deadline)
            throw SaveRefused(SaveRefused::Reason::Busy);
        std::this_thread::sleep_for(kRetry);
    }
}

CatalogueLock::~CatalogueLock()
{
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
