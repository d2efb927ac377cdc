#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "inputfile.h"
#include "iobuffer.h"

namespace unitfile {

// Where a reader echoes the lines it passes.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void put(std::string_view bytes) = 0;
};

// Reads a catalogue text file line by line:
//  - a line runs up to the next CR, or up to the end of the readable content;
//  - the CR and one LF right after it end the line; an LF elsewhere is text;
//  - the readable content ends at the first 0x1A byte or the physical end;
//  - a read at the end yields an empty line.
// The file is read in large chunks; a line may be of any length.
class LineReader {
public:
    static constexpr std::size_t kDefaultChunk = 1 << 17;

    // Opens the file (found as resolveFileName finds it); throws IoError.
    explicit LineReader(const std::string &fileName, std::size_t chunkSize = kDefaultChunk);
    explicit LineReader(std::unique_ptr<ByteSource> source, std::size_t chunkSize = kDefaultChunk);
    ~LineReader();
    LineReader(const LineReader &) = delete;
    LineReader &operator=(const LineReader &) = delete;

    // No readable byte remains.
    bool atEnd();

    // The next line, without its line end. The view stays valid until the
    // next call on this reader. Throws IoError when the file cannot be read.
    std::string_view readLine()
    {
        // Most lines end, CR LF and all, inside the chunk at hand.
        if (!m_echo && m_begin < m_end) {
            const char *start = m_buffer.data() + m_begin;
            const void *cr = std::memchr(start, '\r', m_end - m_begin);
            if (cr) {
                const std::size_t len = static_cast<std::size_t>(static_cast<const char *>(cr) - start);
                if (m_begin + len + 1 < m_end && start[len + 1] == '\n') {
                    m_begin += len + 2;
                    m_consumed += static_cast<long long>(len + 2);
                    return std::string_view(start, len);
                }
            }
        }
        return readLineSlowly();
    }

    // The same into line, where a line longer than a chunk is moved, not
    // copied: a value of hundreds of megabytes is then held once.
    void readLineInto(std::string &line);
    // Whether line, just read, was gathered across chunks: it is then moved
    // into whole (which it swaps with) instead of staying in the reader.
    bool takeGathered(std::string_view line, std::string &whole);

    // Reads lines up to and including the next marker line, which
    // markerLine() then gives. Returns false, with every line read, when the
    // content ends first. Text lines are passed over by looking for the
    // marker byte alone, which most lines do not hold.
    bool skipToMarker();
    std::string_view markerLine() const { return m_marker; }
    // Where that marker line starts, counted as position() counts.
    long long markerPosition() const { return m_markerAt; }

    // While set, every line read is also put to the sink, ended by CR LF
    // whatever ended it in the file; skipToMarker() echoes the lines before
    // the marker line, not the marker line itself.
    void setEcho(ByteSink *sink) { m_echo = sink; }

    // Bytes of readable content consumed so far (line ends included).
    long long position() const { return m_consumed; }
    // The number of bytes of the source, readable or not.
    long long sourceSize() const { return m_sourceSize; }

    void close();

private:
    // A line gathered past this many chunks is measured first, so that its
    // string takes its size at once instead of up to twice that as it grows.
    static constexpr std::size_t kMeasuredAfterChunks = 8;

    bool fill();
    // The bytes of the line being gathered that the source still holds.
    std::size_t restOfLine();
    void consumeTo(std::size_t next);
    std::string_view readQuietly();
    std::string_view readLineSlowly();
    void echoLine(std::string_view line);
    void echoRange(std::size_t from, std::size_t to);

    std::unique_ptr<ByteSource> m_source;
    long long m_sourceSize = 0;
    IoBuffer m_buffer;
    std::size_t m_begin = 0; // first unread byte in m_buffer
    std::size_t m_end = 0;   // end of valid bytes in m_buffer
    bool m_sawEof = false;   // the physical end or a 0x1A was reached
    bool m_skipLf = false;   // a CR ended the last line at a chunk's edge
    std::string m_long;      // a line that spans chunks
    long long m_consumed = 0;
    ByteSink *m_echo = nullptr;
    std::string_view m_marker;
    long long m_markerAt = 0;
};

} // namespace unitfile
