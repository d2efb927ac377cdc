#include "outputfile.h"

#include "errors.h"
#include "inputfile.h"

#include <cerrno>
#include <csignal>
#include <algorithm>
#include <limits>
#include <vector>

#ifdef _WIN32
#include "winfile.h"
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifndef __linux__
#include "filenames.h"
#include <filesystem>
#endif

namespace unitfile {
namespace {
constexpr std::size_t kBuffer = 1 << 17;
} // namespace

OutputFile::OutputFile(const std::string &path, Mode mode)
{
    errno = 0;
#ifdef _WIN32
    m_file = win::open(path, mode == Mode::CreateNew ? win::Access::CreateNew : win::Access::Update);
#else
    // The x makes the open fail when the file exists; "r+b" neither creates nor empties it.
    m_file = std::fopen(path.c_str(), mode == Mode::CreateNew ? "wbx" : "r+b");
    if (!m_file)
        throwFromErrno();
#endif
    // Our own buffer: given none, the C library keeps to small writes.
    m_buffer.resize(kBuffer);
    // This must precede any other use of the stream, and m_buffer must keep its size and place
    // until the stream is closed.
    std::setvbuf(m_file, m_buffer.data(), _IOFBF, kBuffer);
}

OutputFile::~OutputFile()
{
    // A failure of the last flush is lost here, as a destructor must not throw. After close() or
    // discard() the pointer is null and nothing is closed twice.
    if (m_file)
        std::fclose(m_file);
}

void OutputFile::write(std::string_view bytes)
{
    errno = 0;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size())
        throwFromErrno();
}

void OutputFile::flushToDisk()
{
    errno = 0;
    // The stream's buffer goes first: a sync reaches only bytes the system already holds.
    if (std::fflush(m_file) != 0)
        throwFromErrno();
#ifdef _WIN32
    win::flushToDisk(m_file);
#else
    if (::fsync(fileno(m_file)) != 0)
        throwFromErrno();
#endif
}

void OutputFile::close()
{
    if (!m_file)
        return;
    errno = 0;
    // Flushed apart from the close so that its errno can be kept; the stream is closed even when
    // the flush failed.
    const int flushed = std::fflush(m_file);
    const int flushError = errno;
    const int closed = std::fclose(m_file);
    // Cleared before anything throws, or the destructor would close the stream again.
    m_file = nullptr;
    if (flushed != 0) {
        errno = flushError;
        throwFromErrno();
    }
    if (closed != 0)
        throwFromErrno();
}

void OutputFile::discard()
{
    if (m_file) {
        // Closing still tries to write the buffered bytes, so a caller that cuts the file back
        // does so after this call.
        std::fclose(m_file);
        m_file = nullptr;
    }
}

void OutputFile::seekTo(long long offset)
{
    std::fflush(m_file);
    seekFile(m_file, offset);
}

void OutputFile::truncateAt(long long offset)
{
    errno = 0;
    // Bytes left in the buffer could otherwise land beyond the cut at a later flush.
    if (std::fflush(m_file) != 0)
        throwFromErrno();
#ifdef _WIN32
    if (const errno_t err = ::_chsize_s(_fileno(m_file), offset); err != 0) {
        errno = err;
        throwFromErrno();
    }
#else
    if (::ftruncate(fileno(m_file), static_cast<off_t>(offset)) != 0)
        throwFromErrno();
#endif
}

void copyBytes(const std::string &path, long long count, OutputFile &out)
{
    InputFile in(path);
    IoBuffer buffer(kBuffer);
    while (count > 0) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<long long>(count, static_cast<long long>(buffer.size())));
        const std::size_t n = in.read(buffer.data(), want);
        if (n == 0)
            break;
        out.write(std::string_view(buffer.data(), n));
        count -= static_cast<long long>(n);
    }
}

#ifdef __linux__

namespace {

// Closes a descriptor when it goes out of scope.
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// The bytes left from in to out, through a buffer of ours.
void copyThroughBuffer(int in, int out)
{
    IoBuffer buffer(kBuffer);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throwFromErrno();
        if (n == 0)
            return;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer.data() + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0)
                throwFromErrno();
            done += w;
        }
    }
}

void copyDescriptors(int in, int out)
{
    for (bool first = true;; first = false) {
        // With null offsets the kernel uses and advances both descriptors' own positions, so each
        // call goes on where the last one stopped, by at most 1 GiB.
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, std::size_t{1} << 30, 0);
        if (n > 0)
            continue;
        if (n == 0)
            return;
        if (errno == EINTR)
            continue;
        // Kernels and file systems that cannot copy for us are told at the first call.
        if (first && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) {
            // No byte has been copied while first is true, so the loop starts from untouched
            // positions.
            copyThroughBuffer(in, out);
            return;
        }
        throwFromErrno();
    }
}

} // namespace

void copyInto(const std::string &from, const std::string &to)
{
    errno = 0;
    Descriptor in{::open(from.c_str(), O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0)
        throwFromErrno();
    struct stat st {};
    // Asked of the open descriptor, so the mode belongs to the very file being copied even if its
    // name is reused meanwhile.
    if (::fstat(in.fd, &st) != 0)
        throwFromErrno();
    Descriptor out{::open(to.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC)};
    if (out.fd < 0)
        throwFromErrno();
    copyDescriptors(in.fd, out.fd);
    ::fchmod(out.fd, st.st_mode & 07777);
    const int fd = out.fd;
    // Taken from the guard before closing by hand, where a late write error can still be reported,
    // so that the descriptor is closed once.
    out.fd = -1;
    if (::close(fd) != 0)
        throwFromErrno();
}

#else

void copyInto(const std::string &from, const std::string &to)
{
    // Through our own stream: the file at to is held open by its maker.
    OutputFile out(to, OutputFile::Mode::Update);
    copyBytes(from, std::numeric_limits<long long>::max(), out);
    out.close();
    std::error_code ec;
    std::filesystem::permissions(pathFromUtf8(to), std::filesystem::status(pathFromUtf8(from), ec).permissions(), ec);
}

#endif

void ignoreFileSizeSignal()
{
#ifdef SIGXFSZ
    // The setting holds for the whole process; a write past the limit then fails with EFBIG.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

void syncFolderOf(const std::string &path)
{
#ifndef _WIN32
    const std::string::size_type slash = path.rfind('/');
    // "dir/f" gives "dir", "/f" gives "/" and a bare "f" gives ".".
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash ? slash : 1);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    (void)path; // renames on Windows are made durable by the file system
#endif
}

} // namespace unitfile
