#include "filebytes.h"

#include "errors.h"
#include "failure.h"

#include <cerrno>
#include <cstdio>

#ifdef _WIN32
#include "winfile.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace udtool {
namespace {

[[noreturn]] void fail(const std::string &path, int err)
{
    throw FileFailure(path, unitfile::codeFromErrno(err ? err : EIO), "lettura non riuscita");
}

#ifndef _WIN32
// Reads until room bytes are in or the file ends; a failure closes fd.
std::size_t readUpTo(int fd, char *into, std::size_t room, const std::string &path)
{
    std::size_t got = 0;
    while (got < room) {
        const ssize_t n = ::read(fd, into + got, room - got);
        if (n > 0)
            got += static_cast<std::size_t>(n);
        else if (n == 0)
            break;
        else if (errno != EINTR) {
            const int err = errno;
            ::close(fd);
            fail(path, err);
        }
    }
    return got;
}
#endif

} // namespace

FileBytes::FileBytes(const std::string &path)
{
#ifndef _WIN32
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fail(path, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        fail(path, err);
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        fail(path, EISDIR);
    }
    // Read, not mapped: a mapped file that another program cuts short
    // meanwhile would kill the reader with SIGBUS. The room has a byte to
    // spare, to see whether the file has grown since fstat.
    if (S_ISREG(st.st_mode) && st.st_size > 0) {
        const std::size_t room = static_cast<std::size_t>(st.st_size) + 1;
        char *into = nullptr;
        if (room >= unitfile::LargePageAllocator<char>::kFrom) {
            m_large = std::make_unique<unitfile::LargeBuffer>(room);
            into = m_large->data();
        } else {
            m_copy.resize(room);
            into = m_copy.data();
        }
        const std::size_t got = readUpTo(fd, into, room, path);
        if (got < room) {
            ::close(fd);
            m_view = std::string_view(into, got);
            return;
        }
        // Grown: the rest is read as from a stream.
        if (m_large) {
            m_copy.assign(into, got);
            m_large.reset();
        }
    }
    // A pipe, a device, an empty file: read to its end.
    char buffer[1 << 16];
    for (std::size_t n = sizeof buffer; n == sizeof buffer;) {
        n = readUpTo(fd, buffer, sizeof buffer, path);
        m_copy.append(buffer, n);
    }
    ::close(fd);
#else
    // By its wide name: a UTF-8 path would be read in the ANSI code page.
    std::FILE *file = ::_wfopen(unitfile::win::widen(path).c_str(), L"rb");
    if (!file)
        fail(path, errno);
    char buffer[1 << 16];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        m_copy.append(buffer, n);
    const bool failed = std::ferror(file);
    std::fclose(file);
    if (failed)
        fail(path, EIO);
#endif
    m_view = m_copy;
}

FileBytes::~FileBytes() = default;

} // namespace udtool
