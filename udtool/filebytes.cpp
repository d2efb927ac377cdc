#include "filebytes.h"

#include "errors.h"
#include "failure.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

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

// A run of white space longer than this is kept as its first byte.
constexpr std::size_t kLongRun = 4096;
// The first read is all that a file which cannot be JSON costs; the reads
// after it take up to a chunk each, sifted while still in the cache.
constexpr std::size_t kFirstRead = 64 << 10;
constexpr std::size_t kChunk = 1 << 20;

// What a byte outside strings is to the sieve below: kOther is one no JSON
// holds there.
enum ByteClass : unsigned char { kOther, kSpace, kQuote, kOpen, kClose, kToken };

constexpr std::array<unsigned char, 256> kClasses = [] {
    std::array<unsigned char, 256> table{};
    const auto set = [&table](std::string_view bytes, ByteClass c) {
        for (const char b : bytes)
            table[static_cast<unsigned char>(b)] = c;
    };
    set(" \n\r\t", kSpace);
    set("\"", kQuote);
    set("{[", kOpen);
    set("}]", kClose);
    // Separators, numbers, true, false and null.
    set(",:-+.0123456789eEtrufalsn", kToken);
    return table;
}();

// The first byte at or after p that ends a string's run of plain bytes: a
// quote, a backslash, or a control character.
const char *plainRunEnd(const char *p, const char *end)
{
    while (p < end && *p != '"' && *p != '\\' && static_cast<unsigned char>(*p) >= 0x20)
        ++p;
    return p;
}

// Follows a JSON text as it is read, keeping what the reader needs of it.
// Reading may stop at the first byte after which no byte can change what
// the reader says: one that cannot start the document, one that no JSON
// holds where it stands (outside strings, or a control character inside
// one), an opening past the reader's depth, or anything but white space
// after the document. The reader fails there at the latest, as it would
// on the whole file. White space outside strings means nothing, so a long
// run of it is kept as its first byte, and a mark says where the bytes
// after it lie, for messages.
class Sieve {
public:
    explicit Sieve(std::vector<SourceMark> &marks) : m_marks(marks) {}

    // Sifts the n bytes just read at data + kept, moving those it keeps
    // down behind the ones kept before; returns how many are kept in all.
    std::size_t take(char *data, std::size_t kept, std::size_t n);
    bool stopped() const { return m_stopped; }
    // At the end of the file: a run of white space left out before it
    // leaves a mark for the end, where the reader may say the text ends.
    void end(std::size_t kept)
    {
        if (m_inRun && m_dropping)
            m_marks.push_back({kept, m_line, m_column});
    }

private:
    enum class Place { Before, Inside, After };

    // The bytes from r to end, one at a time.
    void siftBytes(char *data, const char *&r, char *&w, const char *end);
    bool sift(unsigned char c, std::size_t at);
    // Starts leaving out the run of white space under way, whose bytes up
    // to end are kept so far.
    void startDropping(const char *data, const char *end);
    std::size_t fileOffset(const char *p) const { return m_read + static_cast<std::size_t>(p - m_first); }

    std::vector<SourceMark> &m_marks;
    Place m_place = Place::Before;
    std::size_t m_depth = 0;
    std::size_t m_bom = 0; // bytes of a byte order mark seen at the start
    bool m_inString = false;
    bool m_escaped = false;
    bool m_stopped = false;
    // The run of white space under way: where it starts among the bytes
    // kept, and whether its bytes are being left out; while they are, the
    // line and column in the file of the byte after the last one read.
    bool m_inRun = false;
    bool m_dropping = false;
    std::size_t m_runStart = 0;
    std::size_t m_line = 0;
    std::size_t m_column = 0;
    // Bytes of the file before the block being sifted, which starts at m_first.
    std::size_t m_read = 0;
    const char *m_first = nullptr;
};

std::size_t Sieve::take(char *data, std::size_t kept, std::size_t n)
{
    m_first = data + kept;
    const char *const end = m_first + n;
    const char *r = m_first;
    char *w = data + kept;
    siftBytes(data, r, w, end);
    m_read = fileOffset(r);
    return static_cast<std::size_t>(w - data);
}

void Sieve::siftBytes(char *data, const char *&r, char *&w, const char *end)
{
    while (r < end) {
        if (m_inString) {
            if (m_escaped) {
                m_escaped = false;
                *w++ = *r++;
                continue;
            }
            const char *plain = plainRunEnd(r, end);
            if (w != r)
                std::memmove(w, r, static_cast<std::size_t>(plain - r));
            w += plain - r;
            r = plain;
            if (r == end)
                return;
            const char c = *r;
            *w++ = *r++;
            if (c == '"') {
                m_inString = false;
            } else if (c == '\\') {
                m_escaped = true;
            } else {
                m_stopped = true; // a control character, which a string holds only escaped
                return;
            }
            continue;
        }
        const auto c = static_cast<unsigned char>(*r++);
        if (kClasses[c] == kSpace) {
            if (!m_inRun) {
                m_inRun = true;
                m_dropping = false;
                m_runStart = static_cast<std::size_t>(w - data);
            }
            if (m_dropping) {
                m_column = c == '\n' ? 1 : m_column + 1;
                m_line += c == '\n';
            } else {
                *w++ = static_cast<char>(c);
                if (static_cast<std::size_t>(w - data) - m_runStart > kLongRun) {
                    startDropping(data, w);
                    w = data + m_runStart + 1;
                }
            }
            continue;
        }
        if (m_inRun) {
            m_inRun = false;
            if (m_dropping)
                m_marks.push_back({static_cast<std::size_t>(w - data), m_line, m_column});
        }
        *w++ = static_cast<char>(c);
        if (!sift(c, fileOffset(r - 1))) {
            m_stopped = true;
            return;
        }
    }
}

void Sieve::startDropping(const char *data, const char *end)
{
    // Counted from the last mark, or from the start, as the reader counts.
    std::size_t from = 0;
    m_line = 1;
    m_column = 1;
    if (!m_marks.empty()) {
        from = m_marks.back().offset;
        m_line = m_marks.back().line;
        m_column = m_marks.back().column;
    }
    for (const char *p = data + from; p < end; ++p) {
        m_column = *p == '\n' ? 1 : m_column + 1;
        m_line += *p == '\n';
    }
    m_dropping = true;
}

// Takes the byte c, at offset at in the file, outside strings and other
// than white space; false when reading stops at it.
bool Sieve::sift(unsigned char c, std::size_t at)
{
    static constexpr unsigned char kBom[] = {0xEF, 0xBB, 0xBF};
    const unsigned char kind = kClasses[c];
    switch (m_place) {
    case Place::Before:
        // The reader passes over a byte order mark only as the text's first bytes.
        if (m_bom == at && m_bom < 3 && c == kBom[m_bom]) {
            ++m_bom;
            return true;
        }
        if ((m_bom > 0 && m_bom < 3) || kind != kOpen)
            return false;
        m_place = Place::Inside;
        m_depth = 1;
        return true;
    case Place::Inside:
        switch (kind) {
        case kQuote:
            m_inString = true;
            return true;
        case kOpen:
            return ++m_depth <= JsonReader::kMaxDepth;
        case kClose:
            if (--m_depth == 0)
                m_place = Place::After;
            return true;
        case kToken:
            return true;
        default:
            return false;
        }
    case Place::After:
        break;
    }
    return false;
}

using Allocator = std::allocator<char>;

// The file, open for reading; closed however the reading ends.
class Input {
public:
    explicit Input(const std::string &path) : m_path(path)
    {
#ifndef _WIN32
        m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0)
            fail(path, errno);
        struct stat st {};
        const int err = ::fstat(m_fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
        if (err) {
            ::close(m_fd);
            fail(path, err);
        }
        if (S_ISREG(st.st_mode) && st.st_size > 0)
            m_size = static_cast<std::size_t>(st.st_size);
#else
        // By its wide name: a UTF-8 path would be read in the ANSI code page.
        m_file = ::_wfopen(unitfile::win::widen(path).c_str(), L"rb");
        if (!m_file)
            fail(path, errno);
#endif
    }
    ~Input()
    {
#ifndef _WIN32
        if (m_fd >= 0)
            ::close(m_fd);
#else
        if (m_file)
            std::fclose(m_file);
#endif
    }
    Input(const Input &) = delete;
    Input &operator=(const Input &) = delete;

    // The size of a regular file as it was opened; 0 when not known.
    std::size_t size() const
    {
        return m_size;
    }

    // Up to room bytes, as many as come at once; 0 at the end.
    std::size_t read(char *into, std::size_t room)
    {
#ifndef _WIN32
        for (;;) {
            const ssize_t n = ::read(m_fd, into, room);
            if (n >= 0)
                return static_cast<std::size_t>(n);
            if (errno != EINTR)
                fail(m_path, errno);
        }
#else
        const std::size_t n = std::fread(into, 1, room, m_file);
        if (n == 0 && std::ferror(m_file))
            fail(m_path, EIO);
        return n;
#endif
    }

private:
    const std::string &m_path;
    std::size_t m_size = 0;
#ifndef _WIN32
    int m_fd = -1;
#else
    std::FILE *m_file = nullptr;
#endif
};

} // namespace

FileBytes::FileBytes(const std::string &path)
{
    Input input(path);
    // A regular file takes at most its size, with a byte to spare to see
    // whether it has grown; it gets that room in one piece once it proves
    // to hold more than a first read.
    const std::size_t whole = input.size() ? input.size() + 1 : 0;
    grow(whole ? std::min(whole, kFirstRead) : kFirstRead);
    Sieve sieve(m_marks);
    while (!sieve.stopped()) {
        if (m_size == m_capacity)
            grow(std::max(whole, 2 * m_capacity));
        const std::size_t n = input.read(m_data + m_size, std::min(m_capacity - m_size, kChunk));
        if (n == 0)
            break;
        m_size = sieve.take(m_data, m_size, n);
    }
    sieve.end(m_size);
}

FileBytes::~FileBytes()
{
    if (m_data)
        Allocator().deallocate(m_data, m_capacity);
}

void FileBytes::grow(std::size_t wanted)
{
    char *data = nullptr;
    try {
        data = Allocator().allocate(wanted);
    } catch (const std::bad_alloc &) {
        // A file of that size may hold mostly white space (a sparse file):
        // then room grows with what is kept.
        if (wanted <= 2 * m_capacity)
            throw;
        wanted = 2 * m_capacity;
        data = Allocator().allocate(wanted);
    }
    if (m_size)
        std::memcpy(data, m_data, m_size);
    if (m_data)
        Allocator().deallocate(m_data, m_capacity);
    m_data = data;
    m_capacity = wanted;
}

} // namespace udtool
