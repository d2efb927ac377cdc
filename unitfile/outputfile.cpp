#include "outputfile.h"

#include "errors.h"
#include "inputfile.h"

#include <cerrno>
#include <csignal>
#include <algorithm>
#include <vector>

#ifdef _WIN32
#include "winfile.h"
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace unitfile {
namespace {
constexpr std::size_t kBuffer = 1 << 20;
} // namespace

OutputFile::OutputFile(const std::string &path, Mode mode)
{
    errno = 0;
#ifdef _WIN32
    m_file = win::open(path, mode == Mode::CreateNew ? win::Access::CreateNew : win::Access::Update);
#else
    m_file = std::fopen(path.c_str(), mode == Mode::CreateNew ? "wbx" : "r+b");
    if (!m_file)
        throwFromErrno();
#endif
    // Our own buffer: given none, the C library keeps to small writes.
    m_buffer = std::make_unique<char[]>(kBuffer);
    std::setvbuf(m_file, m_buffer.get(), _IOFBF, kBuffer);
}

OutputFile::~OutputFile()
{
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
    const int flushed = std::fflush(m_file);
    const int flushError = errno;
    const int closed = std::fclose(m_file);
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
        std::fclose(m_file);
        m_file = nullptr;
    }
}

void OutputFile::seekTo(long long offset)
{
    std::fflush(m_file);
    seekFile(m_file, offset);
}

void copyBytes(const std::string &path, long long count, OutputFile &out)
{
    InputFile in(path);
    std::vector<char> buffer(kBuffer);
    while (count > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<long long>(count, static_cast<long long>(buffer.size())));
        const std::size_t n = in.read(buffer.data(), want);
        if (n == 0)
            break;
        out.write(std::string_view(buffer.data(), n));
        count -= static_cast<long long>(n);
    }
}

void ignoreFileSizeSignal()
{
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

void syncDirectory(const std::string &directory)
{
#ifndef _WIN32
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    (void)directory; // renames on Windows are made durable by the file system
#endif
}

} // namespace unitfile
