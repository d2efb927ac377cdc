#include "output.h"

#include "errors.h"
#include "failure.h"

#include <cerrno>

#ifdef _WIN32
#include <io.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

namespace udtool {
namespace {

bool g_written = false; // something went to standard output

// Writes all of bytes to standard output.
void writeAll(const char *bytes, std::size_t size)
{
    g_written = true;
    while (size > 0) {
#ifdef _WIN32
        const int n = ::_write(1, bytes, static_cast<unsigned>(size > (1u << 30) ? (1u << 30) : size));
#else
        const ssize_t n = ::write(1, bytes, size);
#endif
        if (n > 0) {
            bytes += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        const int err = n == 0 ? EIO : errno;
        if (err == EINTR)
            continue;
#ifndef _WIN32
        if (err == EAGAIN || err == EWOULDBLOCK) {
            // Standard output was left non-blocking by whoever gave it to us.
            pollfd p{1, POLLOUT, 0};
            ::poll(&p, 1, -1);
            continue;
        }
#endif
        if (err == EPIPE)
            throw OutputClosed{};
        throw FileFailure("standard output", unitfile::codeFromErrno(err), "scrittura non riuscita");
    }
}

} // namespace

// The buffer is left as it comes: zeroing it would touch every page of it.
Output::Output() : m_data(new char[kCapacity])
{}

Output::~Output()
{
    try {
        drain();
    } catch (...) {
        // Reported, if at all, by the flush() the command makes.
    }
}

void Output::drain()
{
    if (m_broken) {
        m_size = 0;
        return;
    }
    const std::size_t size = m_size;
    m_size = 0;
    if (size == 0)
        return;
    try {
        writeAll(m_data.get(), size);
    } catch (...) {
        m_broken = true;
        throw;
    }
}

void Output::writeLong(std::string_view s)
{
    drain();
    if (s.size() < kCapacity) {
        *this << s;
        return;
    }
    if (m_broken)
        return;
    try {
        writeAll(s.data(), s.size());
    } catch (...) {
        m_broken = true;
        throw;
    }
}

void closeStandardOutput()
{
    if (!g_written)
        return;
    g_written = false;
#ifdef _WIN32
    if (::_close(1) != 0)
#else
    if (::close(1) != 0 && errno != EINTR)
#endif
        throw FileFailure("standard output", unitfile::codeFromErrno(errno), "scrittura non riuscita");
}

} // namespace udtool
