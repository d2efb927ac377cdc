/*
 * Reads bytes from a file or from memory behind one interface, in sequence, ahead of the current
 * place, or at a given offset. The file version wraps an unbuffered stdio stream, so the stream
 * and the descriptor beneath it agree on the current place, which peek relies on. System failures
 * become IoError, and a short count without one means the end was reached.
 */
#include "inputfile.h"

#include "errors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include "winfile.h"

#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace unitfile {

InputFile::InputFile(const std::string &path)
{
    errno = 0;
#ifdef _WIN32
    m_file = win::open(path, win::Access::Read, &m_size);
#else
    // Opened without waiting, then checked: a FIFO or device by the
    // catalogue's name must not block the program, and only a regular file
    // is a catalogue.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throwFromErrno();
    // Zeroed so that a failed fstat leaves a mode that is no directory, and the error becomes
    // EACCES.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
        ::close(fd);
        throw IoError(codeFromErrno(err));
    }
    m_size = static_cast<long long>(st.st_size);
    // From here the stream owns the descriptor, and fclose closes both. Until then each failure
    // has to close fd itself, as the destructor doesn't run for a constructor that throws.
    m_file = ::fdopen(fd, "rb");
    if (!m_file) {
        // Saved first, because close may change errno.
        const int err = errno;
        ::close(fd);
        throw IoError(codeFromErrno(err));
    }
#endif
    // Readers keep large buffers of their own: stdio would copy every byte once more.
    std::setvbuf(m_file, nullptr, _IONBF, 0);
}

InputFile::~InputFile()
{
    std::fclose(m_file);
}

std::size_t InputFile::read(char *into, std::size_t max)
{
    errno = 0;
    const std::size_t n = std::fread(into, 1, max, m_file);
    // fread returns a short count both at the end and on failure; only ferror tells them apart.
    if (n < max && std::ferror(m_file))
        throwFromErrno();
    return n;
}

std::size_t InputFile::peek(long long skip, char *into, std::size_t max)
{
    errno = 0;
    // The stream keeps no buffer (see above): its place is the file's own.
#ifdef _WIN32
    const long long here = _ftelli64(m_file);
    if (here < 0)
        throwFromErrno();
    seekFile(m_file, here + skip);
    const std::size_t n = std::fread(into, 1, max, m_file);
    // The error is noted before clearerr wipes it and thrown only after the place is restored, so
    // a failed peek doesn't move read(). seekFile resets errno, hence the fixed EIO.
    const bool failed = n < max && std::ferror(m_file);
    std::clearerr(m_file);
    seekFile(m_file, here);
    if (failed)
        throw IoError(codeFromErrno(EIO));
    return n;
#else
    const off_t here = ::lseek(fileno(m_file), 0, SEEK_CUR);
    if (here < 0)
        throwFromErrno();
    return readAt(static_cast<long long>(here) + skip, into, max);
#endif
}

std::size_t InputFile::readAt(long long offset, char *into, std::size_t max) const
{
#ifdef _WIN32
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(m_file)));
    std::size_t done = 0;
    while (done < max) {
        const auto at = static_cast<unsigned long long>(offset) + done;
        // The offset travels in two 32-bit halves: 5 GiB is 0x140000000, giving Offset 0x40000000
        // and OffsetHigh 1.
        OVERLAPPED place{};
        place.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
        place.OffsetHigh = static_cast<DWORD>(at >> 32);
        DWORD n = 0;
        // ReadFile takes a 32-bit count, so larger requests go in pieces of 1 GiB.
        const auto want = static_cast<DWORD>(std::min<std::size_t>(max - done, std::size_t{1} << 30));
        if (!::ReadFile(handle, into + done, want, &n, &place)) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_HANDLE_EOF)
                break;
            throw IoError(win::codeFromError(error));
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
#else
    const int fd = fileno(m_file);
    // pread leaves the descriptor's place alone, so threads can share it. Short reads are
    // continued until max bytes are in or a read returns 0.
    for (std::size_t done = 0;;) {
        const ssize_t n =
            ::pread(fd, into + done, max - done, static_cast<off_t>(offset + static_cast<long long>(done)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throwFromErrno();
        done += static_cast<std::size_t>(n);
        if (n == 0 || done == max)
            return done;
    }
#endif
}

void seekFile(std::FILE *file, long long offset)
{
    errno = 0;
#ifdef _WIN32
    const int failed = _fseeki64(file, offset, SEEK_SET);
#else
    const int failed = fseeko(file, static_cast<off_t>(offset), SEEK_SET);
#endif
    if (failed != 0)
        throwFromErrno();
}

void InputFile::seekTo(long long offset)
{
    seekFile(m_file, offset);
}

std::size_t MemorySource::read(char *into, std::size_t max)
{
    // m_at never passes the size, as it advances by at most what is left, so the subtraction can't
    // wrap.
    const std::size_t n = std::min(max, m_bytes.size() - m_at);
    if (n == 0)
        return 0;
    std::memcpy(into, m_bytes.data() + m_at, n);
    m_at += n;
    return n;
}

std::size_t MemorySource::peek(long long skip, char *into, std::size_t max)
{
    return skip < 0 ? 0 : readAt(static_cast<long long>(m_at) + skip, into, max);
}

std::size_t MemorySource::readAt(long long offset, char *into, std::size_t max) const
{
    // The negative test comes first; the cast would turn such an offset into a huge one.
    if (offset < 0 || static_cast<unsigned long long>(offset) >= m_bytes.size())
        return 0;
    const auto from = static_cast<std::size_t>(offset);
    const std::size_t n = std::min(max, m_bytes.size() - from);
    std::memcpy(into, m_bytes.data() + from, n);
    return n;
}

std::string readBytes(const std::string &path, long long offset, std::size_t count)
{
    InputFile in(path);
    in.seekTo(offset);
    std::string bytes(count, '\0');
    // Cut to what was read: 20 bytes asked at offset 90 of a 100-byte file give 10, and an offset
    // past the end gives an empty string.
    bytes.resize(in.read(bytes.data(), count));
    return bytes;
}

} // namespace unitfile
