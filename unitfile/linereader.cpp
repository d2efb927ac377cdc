#include "linereader.h"

#include "errors.h"
#include "filenames.h"
#include "unitformat.h"

#include <algorithm>
#include <cstring>

namespace unitfile {
namespace {

// The last CR in [from, to), or nullptr.
const char *lastCr(const char *from, const char *to)
{
    while (to > from) {
        if (*--to == '\r')
            return to;
    }
    return nullptr;
}

// The first CR in [p, end) that is not followed by an LF there, or end.
// Whole blocks are tested without a branch per byte, which the compiler
// makes vector code of: a catalogue has millions of short lines, and a
// search call per line would cost more than reading the file.
const char *firstLoneCr(const char *p, const char *end)
{
    constexpr std::ptrdiff_t kBlock = 64;
    while (end - p > kBlock) {
        unsigned char lone = 0;
        for (std::ptrdiff_t i = 0; i < kBlock; ++i)
            lone |= static_cast<unsigned char>((p[i] == '\r') & (p[i + 1] != '\n'));
        if (lone)
            break;
        p += kBlock;
    }
    for (; p < end; ++p) {
        if (*p == '\r' && (p + 1 == end || p[1] != '\n'))
            return p;
    }
    return end;
}
} // namespace

LineReader::LineReader(const std::string &fileName, std::size_t chunkSize)
    : LineReader(std::make_unique<InputFile>(resolveFileName(fileName)), chunkSize)
{}

LineReader::LineReader(std::unique_ptr<ByteSource> source, std::size_t chunkSize)
    : m_source(std::move(source)), m_sourceSize(m_source->size())
{
    // A small file needs no large buffer; one that grows meanwhile is read in more chunks.
    const std::size_t chunk = chunkSize > 0 ? chunkSize : kDefaultChunk;
    m_buffer.resize(static_cast<std::size_t>(std::min<long long>(static_cast<long long>(chunk), m_sourceSize + 1)));
}

LineReader::~LineReader() = default;

void LineReader::close()
{
    m_source.reset();
}

// Replaces the consumed part of the buffer with the next chunk. Returns false
// when no readable byte is left.
bool LineReader::fill()
{
    // Loops only when a chunk held nothing but the LF of a CR LF pair.
    for (;;) {
        m_begin = m_end = 0;
        if (m_sawEof || !m_source)
            return false;
        const std::size_t n = m_source->read(m_buffer.data(), m_buffer.size());
        if (n < m_buffer.size())
            m_sawEof = true;
        m_end = n;
        if (const void *stop = std::memchr(m_buffer.data(), kCtrlZ, n)) {
            m_end = static_cast<std::size_t>(static_cast<const char *>(stop) - m_buffer.data());
            m_sawEof = true;
        }
        if (m_skipLf && m_end > 0) {
            m_skipLf = false;
            if (m_buffer[0] == '\n') {
                m_begin = 1;
                ++m_consumed;
            }
        }
        if (m_begin < m_end)
            return true;
    }
}

bool LineReader::atEnd()
{
    return m_begin >= m_end && !fill();
}

std::string_view LineReader::readLineSlowly()
{
    const std::string_view line = readQuietly();
    echoLine(line);
    return line;
}

void LineReader::echoLine(std::string_view line)
{
    if (m_echo) {
        m_echo->put(line);
        m_echo->put("\r\n");
    }
}

// Echoes whole lines of the buffer as they stand, but for a CR without its
// LF, which gets one.
void LineReader::echoRange(std::size_t from, std::size_t to)
{
    if (!m_echo)
        return;
    const char *start = m_buffer.data() + from;
    const char *const end = m_buffer.data() + to;
    for (const char *cr; (cr = firstLoneCr(start, end)) != end; start = cr + 1) {
        m_echo->put(std::string_view(start, static_cast<std::size_t>(cr + 1 - start)));
        m_echo->put("\n");
    }
    if (start < end)
        m_echo->put(std::string_view(start, static_cast<std::size_t>(end - start)));
}

std::size_t LineReader::restOfLine()
{
    IoBuffer ahead(m_buffer.size());
    long long skip = 0;
    for (;;) {
        const std::size_t n = m_source->peek(skip, ahead.data(), ahead.size());
        // The line ends at a CR, or with the readable content.
        std::size_t end = n;
        for (const char stop : {'\r', kCtrlZ}) {
            if (const void *at = std::memchr(ahead.data(), stop, end))
                end = static_cast<std::size_t>(static_cast<const char *>(at) - ahead.data());
        }
        skip += static_cast<long long>(end);
        if (end < n || n < ahead.size())
            return static_cast<std::size_t>(skip);
    }
}

bool LineReader::takeGathered(std::string_view line, std::string &whole)
{
    if (m_long.empty() || line.data() != m_long.data())
        return false;
    whole.swap(m_long);
    return true;
}

void LineReader::readLineInto(std::string &line)
{
    const std::string_view read = readLine();
    if (!takeGathered(read, line))
        line.assign(read);
}

std::string_view LineReader::readQuietly()
{
    if (atEnd())
        return {};
    m_long.clear();
    for (;;) {
        const char *start = m_buffer.data() + m_begin;
        const std::size_t avail = m_end - m_begin;
        const void *cr = std::memchr(start, '\r', avail);
        if (cr) {
            const std::size_t len = static_cast<std::size_t>(static_cast<const char *>(cr) - start);
            m_begin += len + 1;
            m_consumed += static_cast<long long>(len + 1);
            if (m_begin < m_end) {
                if (m_buffer[m_begin] == '\n') {
                    ++m_begin;
                    ++m_consumed;
                }
            } else {
                m_skipLf = true; // the LF, if any, opens the next chunk
            }
            if (m_long.empty())
                return std::string_view(start, len);
            m_long.append(start, len);
            return m_long;
        }
        // The line goes on in the next chunk (or ends with the content).
        const std::size_t measuredFrom = kMeasuredAfterChunks * m_buffer.size();
        if (m_long.size() < measuredFrom && m_long.size() + avail >= measuredFrom && !m_sawEof) {
            const std::size_t whole = m_long.size() + avail + restOfLine();
            if (whole > m_long.capacity()) {
                // A string grown by reserve() may still take twice its size.
                std::string exact;
                exact.reserve(whole);
                exact.append(m_long);
                m_long.swap(exact);
            }
        }
        m_long.append(start, avail);
        m_consumed += static_cast<long long>(avail);
        m_begin = m_end;
        if (!fill())
            return m_long;
    }
}

} // namespace unitfile

namespace unitfile {

// Moves to the byte after a CR at next - 1, skipping one LF after it.
void LineReader::consumeTo(std::size_t next)
{
    m_consumed += static_cast<long long>(next - m_begin);
    m_begin = next;
    if (m_begin < m_end) {
        if (m_buffer[m_begin] == '\n') {
            ++m_begin;
            ++m_consumed;
        }
    } else {
        m_skipLf = true;
    }
}

bool LineReader::skipToMarker()
{
    // A line that may go on past the chunk is read whole, the slow way.
    const auto lineAtBegin = [this] {
        atEnd(); // an LF left over from the last chunk is not part of the line
        const long long at = m_consumed;
        const std::string_view line = readQuietly();
        if (isMarker(line)) {
            m_marker = line;
            m_markerAt = at;
            return true;
        }
        echoLine(line);
        return false;
    };
    for (;;) {
        if (atEnd())
            return false;
        const char *base = m_buffer.data();
        const char *hit = static_cast<const char *>(std::memchr(base + m_begin, kMarker, m_end - m_begin));
        if (!hit) {
            // No marker byte in the rest of the chunk: every complete line
            // here is text.
            if (const char *cr = lastCr(base + m_begin, base + m_end)) {
                const std::size_t next = static_cast<std::size_t>(cr - base) + 1;
                echoRange(m_begin, next);
                consumeTo(next);
            }
            if (!atEnd() && lineAtBegin())
                return true;
            continue;
        }
        // The marker byte's line: from the last CR before it to the next.
        if (const char *before = lastCr(base + m_begin, hit)) {
            const std::size_t next = static_cast<std::size_t>(before - base) + 1;
            echoRange(m_begin, next);
            consumeTo(next);
        }
        const char *after =
            static_cast<const char *>(std::memchr(hit, '\r', static_cast<std::size_t>(base + m_end - hit)));
        if (!after) {
            if (lineAtBegin())
                return true;
            continue;
        }
        const std::size_t end = static_cast<std::size_t>(after - base);
        const std::string_view line(base + m_begin, end - m_begin);
        if (isMarker(line)) {
            m_marker = line;
            m_markerAt = m_consumed;
            consumeTo(end + 1);
            return true;
        }
        echoRange(m_begin, end + 1);
        consumeTo(end + 1);
    }
}

} // namespace unitfile
