#include "filebytes.h"

#include "errors.h"
#include "failure.h"

#include <cerrno>
#include <cstdio>

#ifdef _WIN32
#include "winfile.h"
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace udtool {
namespace {

[[noreturn]] void fail(const std::string &path, int err)
{
    throw FileFailure(path, unitfile::codeFromErrno(err ? err : EIO), "lettura non riuscita");
}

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
    if (S_ISREG(st.st_mode) && st.st_size > 0) {
        // Mapped in at once: one call instead of a page fault every few pages.
        int flags = MAP_PRIVATE;
#ifdef MAP_POPULATE
        flags |= MAP_POPULATE;
#endif
        void *map = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, flags, fd, 0);
        if (map != MAP_FAILED) {
            ::close(fd);
            m_map = map;
            m_mapSize = static_cast<std::size_t>(st.st_size);
            m_view = std::string_view(static_cast<const char *>(map), m_mapSize);
            return;
        }
    }
    // A pipe, a device, an empty file or one that cannot be mapped: read.
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            m_copy.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0)
            break;
        if (errno == EINTR)
            continue;
        const int err = errno;
        ::close(fd);
        fail(path, err);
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

FileBytes::~FileBytes()
{
#ifndef _WIN32
    if (m_map)
        ::munmap(m_map, m_mapSize);
#endif
}

} // namespace udtool
