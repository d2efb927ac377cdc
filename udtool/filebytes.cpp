#include "filebytes.h"

#include "errors.h"
#include "failure.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

#ifdef __SSE2__
// The bytes of a block of 64 of the kinds the sieve tells apart, a bit a
// byte (bit i for byte i). Separators are the commonest tokens outside
// strings; the other tokens are looked up one at a time. Odd bytes are
// backslashes and control characters.
struct BlockKinds {
    std::uint64_t quotes, odd, spaces, opens, closes, separators;
};

// The same for 16 bytes.
struct PartKinds {
    unsigned quotes, odd, spaces, opens, closes, separators;
};

inline PartKinds partKindsOf(const char *p)
{
    const auto same = [](__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
    const auto bits = [](__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); };
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    const __m128i spaces =
        _mm_or_si128(_mm_or_si128(same(v, ' '), same(v, '\n')), _mm_or_si128(same(v, '\t'), same(v, '\r')));
    // Below 0x20 as unsigned bytes: as signed ones with the top bit flipped.
    const __m128i controls = _mm_cmplt_epi8(_mm_xor_si128(v, _mm_set1_epi8(static_cast<char>(0x80))),
                                            _mm_set1_epi8(static_cast<char>(0x20 ^ 0x80)));
    // '[' and '{', ']' and '}' differ by the bit 0x20 alone.
    const __m128i folded = _mm_or_si128(v, _mm_set1_epi8(0x20));
    return {bits(same(v, '"')),
            bits(_mm_or_si128(controls, same(v, '\\'))),
            bits(spaces),
            bits(same(folded, '{')),
            bits(same(folded, '}')),
            bits(_mm_or_si128(same(v, ','), same(v, ':')))};
}

BlockKinds kindsOf(const char *p)
{
    const PartKinds a = partKindsOf(p), b = partKindsOf(p + 16), c = partKindsOf(p + 32), d = partKindsOf(p + 48);
    const auto join = [](unsigned w, unsigned x, unsigned y, unsigned z) {
        return std::uint64_t{w} | std::uint64_t{x} << 16 | std::uint64_t{y} << 32 | std::uint64_t{z} << 48;
    };
    return {join(a.quotes, b.quotes, c.quotes, d.quotes),       join(a.odd, b.odd, c.odd, d.odd),
            join(a.spaces, b.spaces, c.spaces, d.spaces),       join(a.opens, b.opens, c.opens, d.opens),
            join(a.closes, b.closes, c.closes, d.closes), join(a.separators, b.separators, c.separators, d.separators)};
}

// The bits set in a mask, counted in halves, quarters and so on: a build
// for any x86-64 has no instruction that counts them.
std::size_t bitCount(std::uint64_t x)
{
    x -= (x >> 1) & 0x5555555555555555;
    x = (x & 0x3333333333333333) + ((x >> 2) & 0x3333333333333333);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0F;
    return static_cast<std::size_t>((x * 0x0101010101010101) >> 56);
}

// Each bit set to the parity of the bits at and below it: from the quotes,
// the bytes from each opening quote up to (not including) its closing one.
std::uint64_t prefixParity(std::uint64_t x)
{
    x ^= x << 1;
    x ^= x << 2;
    x ^= x << 4;
    x ^= x << 8;
    x ^= x << 16;
    x ^= x << 32;
    return x;
}
#endif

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
#ifdef __SSE2__
    // The 64 bytes at r at once, in a document, away from its edges and
    // from long runs of white space: false, with nothing taken, when one
    // of them needs a look of its own.
    bool siftBlock(const char *&r, char *&w);
#endif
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
    while (r < end && !m_stopped) {
#ifdef __SSE2__
        if (end - r >= 64 && m_place == Place::Inside && !m_escaped && !m_dropping && siftBlock(r, w))
            continue;
#endif
        siftBytes(data, r, w, std::min(end, r + 64));
    }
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
#ifdef __SSE2__
        // Through a long run 16 bytes at a time, counting its lines.
        if (m_dropping && m_inRun) {
            for (; end - r >= 16; r += 16) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(r));
                const __m128i lineFeeds = _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'));
                const __m128i spaces =
                    _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), lineFeeds),
                                 _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\t')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))));
                if (_mm_movemask_epi8(spaces) != 0xFFFF)
                    break;
                if (const auto lines = static_cast<unsigned>(_mm_movemask_epi8(lineFeeds))) {
                    m_line += bitCount(lines);
                    m_column = static_cast<std::size_t>(std::countl_zero(lines)) - 16 + 1;
                } else {
                    m_column += 16;
                }
            }
            if (r == end)
                return;
        }
#endif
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

#ifdef __SSE2__
bool Sieve::siftBlock(const char *&r, char *&w)
{
    const BlockKinds k = kindsOf(r);
    // Strings are told from the quotes alone, so a backslash, which may
    // escape one, needs the bytes one at a time; so does a control
    // character other than white space outside strings.
    const std::uint64_t open = prefixParity(k.quotes) ^ (m_inString ? ~std::uint64_t{0} : 0);
    const std::uint64_t outside = ~open & ~k.quotes;
    const std::uint64_t spaces = outside & k.spaces;
    // A block of white space alone may be part of a long run, which only
    // the bytes one at a time leave out.
    if ((k.odd & ~spaces) || spaces == ~std::uint64_t{0})
        return false;
    // The rest outside strings: numbers, true, false, null, or what no JSON
    // holds there.
    for (std::uint64_t others = outside & ~(spaces | k.opens | k.closes | k.separators); others;
         others &= others - 1) {
        if (kClasses[static_cast<unsigned char>(r[std::countr_zero(others)])] != kToken)
            return false;
    }
    const std::size_t opens = bitCount(outside & k.opens);
    const std::size_t closes = bitCount(outside & k.closes);
    if (closes >= m_depth || m_depth + opens > JsonReader::kMaxDepth)
        return false;
    if (w != r) {
        char block[64];
        std::memcpy(block, r, 64);
        std::memcpy(w, block, 64);
    }
    r += 64;
    w += 64;
    m_depth = m_depth + opens - closes;
    m_inString = (open >> 63) != 0;
    // A run under way ends here; one at the end of the block is counted
    // from the next byte on, which only lets a long run keep a few more.
    m_inRun = false;
    return true;
}
#endif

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
    std::size_t size() const { return m_size; }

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
