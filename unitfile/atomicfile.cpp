#include "atomicfile.h"

#include "errors.h"
#include "fileidentity.h"
#include "filenames.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string_view>

#ifdef _WIN32
#include "winfile.h"
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace unitfile {
namespace {

// A name for a new file beside the one at path, unlikely to be in use.
std::string workFileName(const std::string &path)
{
    std::random_device device;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%08x", static_cast<unsigned>(device()));
    return path + suffix + ".new";
}

} // namespace

bool isWorkFileOf(const std::string &entry, const std::string &name)
{
    constexpr std::string_view kSuffix = ".new";
    if (entry.size() != name.size() + 1 + 8 + kSuffix.size() || entry.compare(0, name.size(), name) != 0 ||
        entry[name.size()] != '.' || !entry.ends_with(kSuffix))
        return false;
    for (std::size_t i = name.size() + 1; i < name.size() + 9; ++i) {
        const char c = entry[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

WorkFile::WorkFile(const std::string &beside)
{
    constexpr int kAttempts = 100;
    for (int attempt = 1;; ++attempt) {
        m_path = workFileName(beside);
#ifdef _WIN32
        // Made and opened at one stroke; while this handle is open nobody can
        // open the file unshared, as removeIfAbandoned does.
        HANDLE h = CreateFileW(win::widen(m_path).c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            m_handle = h;
            return;
        }
        const DWORD err = GetLastError();
        if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS)
            throw IoError(win::codeFromError(err));
#else
        m_fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            int locked;
            while ((locked = ::flock(m_fd, LOCK_EX)) != 0 && errno == EINTR) {}
            // Another writer may have taken the file for a dead writer's
            // between its making and the lock, and removed it.
            if (locked != 0 || stillNamed(m_fd, m_path))
                return; // held, or on a file system without locks
            ::close(m_fd);
            m_fd = -1;
        } else if (errno != EEXIST) {
            throwFromErrno();
        }
#endif
        if (attempt == kAttempts)
            throw IoError(codeFromErrno(EEXIST));
    }
}

void WorkFile::replace(const std::string &target)
{
#ifdef _WIN32
    win::replaceFile(m_path, target);
#else
    std::error_code ec;
    fs::rename(pathFromUtf8(m_path), pathFromUtf8(target), ec);
    if (ec)
        throw IoError(codeFromErrno(ec.value()));
#endif
    m_renamed = true;
}

WorkFile::~WorkFile()
{
    if (!m_renamed) {
        std::error_code ignored;
        fs::remove(pathFromUtf8(m_path), ignored);
    }
#ifdef _WIN32
    CloseHandle(static_cast<HANDLE>(m_handle));
#else
    ::close(m_fd);
#endif
}

void keepAccess(const std::string &fresh, const std::string &original)
{
#ifdef _WIN32
    std::error_code ec;
    fs::permissions(pathFromUtf8(fresh), fs::status(pathFromUtf8(original), ec).permissions(), ec);
#else
    struct stat st {};
    if (::stat(original.c_str(), &st) != 0)
        return;
    if (::chown(fresh.c_str(), st.st_uid, st.st_gid) != 0) {
        if (::chown(fresh.c_str(), static_cast<uid_t>(-1), st.st_gid) != 0) {
            // Neither could be given: the permission bits still are.
        }
    }
    ::chmod(fresh.c_str(), st.st_mode & 07777);
#endif
}

} // namespace unitfile
