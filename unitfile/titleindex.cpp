#include "titleindex.h"

#include "fieldtable.h"
#include "unitformat.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <iterator>
#include <limits>
#include <thread>

namespace unitfile {

static_assert(kTitlePosition == 1, "the title list reads the line right after each marker");

namespace {

constexpr long long kNoEnd = std::numeric_limits<long long>::max();

// A unit takes about a kilobyte: room for the titles of most catalogues at
// the first go.
std::size_t likelyTitles(long long bytes)
{
    return bytes > 0 ? static_cast<std::size_t>(bytes / 1024) : 0;
}

// Smaller parts gain less than a thread costs; past four, reading the page
// cache gains little more on the machines measured.
int partsWorthIt(long long size)
{
    constexpr long long kLeastPart = 1LL << 20;
    const long long cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<int>(std::clamp(size / kLeastPart, 1LL, std::min(cores, 4LL)));
}

// How far past a part's nominal start its first line is looked for: a line
// longer than that is read whole by the part before.
constexpr long long kLineLookedFor = 1LL << 20;

// The bytes of a source from an offset on, as a source of their own.
class SourceFrom : public ByteSource {
public:
    SourceFrom(const ByteSource &whole, long long from) : m_whole(whole), m_from(from) {}

    std::size_t read(char *into, std::size_t max) override
    {
        const std::size_t n = m_whole.readAt(m_from + m_at, into, max);
        m_at += static_cast<long long>(n);
        return n;
    }
    std::size_t peek(long long skip, char *into, std::size_t max) override { return readAt(m_at + skip, into, max); }
    std::size_t readAt(long long offset, char *into, std::size_t max) const override
    {
        return m_whole.readAt(m_from + offset, into, max);
    }
    long long size() const override { return std::max(0LL, m_whole.size() - m_from); }

private:
    const ByteSource &m_whole;
    long long m_from;
    long long m_at = 0;
};

// Where the line after the first CR in [from, limit) begins (a CR always
// ends a line, so this is a line's start whatever came before); -1 when
// there is no CR there.
long long lineStartAfter(const ByteSource &file, long long from, long long limit)
{
    char piece[4096];
    for (long long at = from; at < limit;) {
        const std::size_t n = file.readAt(at, piece, sizeof piece);
        if (n == 0)
            return -1;
        if (const void *cr = std::memchr(piece, '\r', n)) {
            const long long end = at + (static_cast<const char *>(cr) - piece) + 1;
            if (end > limit)
                return -1;
            // The LF of a CR LF pair is part of the line end.
            char next = 0;
            return file.readAt(end, &next, 1) == 1 && next == '\n' ? end + 1 : end;
        }
        at += static_cast<long long>(n);
    }
    return -1;
}

} // namespace

// One reading of the records whose marker lines start before a given offset.
struct TitleScan {
    TitleIndex found;
    // The first marker line at or past that offset, left to the part after;
    // -1 when the content ended first.
    long long stoppedAt = -1;
    std::exception_ptr failure;

    // Offsets are the reader's own plus from.
    void run(LineReader &reader, long long from, long long until)
    {
        while (reader.skipToMarker()) {
            const long long marker = from + reader.markerPosition();
            if (marker >= until) {
                stoppedAt = marker;
                return;
            }
            found.m_recordStarts.push_back(marker);
            reader.atEnd(); // passes an LF left from the marker line's chunk
            const long long at = from + reader.position();
            const std::string_view title = reader.readLine();
            // The list does not look for a marker in a title line; the loader does.
            if (isMarker(title))
                found.m_recordStarts.push_back(at);
            found.addTitle(reader, title);
        }
    }

    void run(const ByteSource &file, long long from, long long until, std::size_t chunk)
    {
        try {
            const std::size_t likely = likelyTitles((until == kNoEnd ? file.size() : until) - from);
            found.m_titles.reserve(likely);
            found.m_recordStarts.reserve(likely);
            LineReader reader(std::make_unique<SourceFrom>(file, from), chunk);
            run(reader, from, until);
        } catch (...) {
            failure = std::current_exception();
        }
    }
};

void TitleIndex::addTitle(LineReader &reader, std::string_view title)
{
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    // A long title keeps the string the reader gathered it in: never copied.
    if (title.size() > kBlock / 16) {
        std::string whole;
        if (reader.takeGathered(title, whole)) {
            m_gathered.push_back(std::make_unique<std::string>(std::move(whole)));
            m_titles.emplace_back(*m_gathered.back());
            return;
        }
    }
    if (title.size() > m_room) {
        m_room = std::max(kBlock, title.size());
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(m_room));
        m_next = m_blocks.back().get();
    }
    if (!title.empty())
        std::memcpy(m_next, title.data(), title.size());
    m_titles.emplace_back(m_next, title.size());
    m_next += title.size();
    m_room -= title.size();
}

void TitleIndex::append(TitleIndex &&later)
{
    if (m_titles.empty() && m_recordStarts.empty()) {
        *this = std::move(later);
        return;
    }
    m_titles.insert(m_titles.end(), later.m_titles.begin(), later.m_titles.end());
    m_recordStarts.insert(m_recordStarts.end(), later.m_recordStarts.begin(), later.m_recordStarts.end());
    m_blocks.insert(m_blocks.end(), std::make_move_iterator(later.m_blocks.begin()),
                    std::make_move_iterator(later.m_blocks.end()));
    m_gathered.insert(m_gathered.end(), std::make_move_iterator(later.m_gathered.begin()),
                      std::make_move_iterator(later.m_gathered.end()));
    m_next = later.m_next;
    m_room = later.m_room;
    later = TitleIndex();
}

void TitleIndex::read(LineReader &reader)
{
    *this = TitleIndex();
    TitleScan scan;
    try {
        scan.run(reader, 0, kNoEnd);
    } catch (...) {
        append(std::move(scan.found));
        throw;
    }
    append(std::move(scan.found));
}

// Each part starts at a line's start and is read as if no marker line came
// just before it. The part before reads on to the first marker line past
// that start and stops there; where the part after found that same line
// first, the two readings agree from it on and join. They can differ only
// when a part began on a title line that is itself a marker line: the rest
// is then read again, in one pass, from where the part before stopped.
void TitleIndex::read(const ByteSource &file, int parts, std::size_t chunk)
{
    *this = TitleIndex();
    const long long size = file.size();
    if (parts <= 0)
        parts = partsWorthIt(size);
    std::vector<long long> starts{0};
    for (int i = 1; i < parts; ++i) {
        const long long nominal = size / parts * i;
        if (nominal < 1)
            continue;
        const long long start = lineStartAfter(file, nominal - 1, std::min(size, nominal + kLineLookedFor));
        if (start > starts.back() && start < size)
            starts.push_back(start);
    }

    const std::size_t count = starts.size();
    std::vector<TitleScan> scans(count);
    const auto scan = [&](std::size_t i) {
        scans[i].run(file, starts[i], i + 1 < count ? starts[i + 1] : kNoEnd, chunk);
    };
    {
        std::vector<std::thread> helpers;
        helpers.reserve(count);
        for (std::size_t i = 1; i < count; ++i) {
            try {
                helpers.emplace_back(scan, i);
            } catch (...) {
                scan(i); // no thread to be had: read here
            }
        }
        scan(0);
        for (std::thread &helper : helpers)
            helper.join();
    }

    // Room for every part's entries at once: joined, they are copied once.
    std::size_t titles = 0;
    std::size_t recordStarts = 0;
    for (const TitleScan &part : scans) {
        titles += part.found.m_titles.size();
        recordStarts += part.found.m_recordStarts.size();
    }
    append(std::move(scans[0].found));
    m_titles.reserve(titles);
    m_recordStarts.reserve(recordStarts);
    for (std::size_t i = 0; i < count; ++i) {
        TitleScan &part = scans[i];
        if (i > 0)
            append(std::move(part.found));
        if (part.failure)
            std::rethrow_exception(part.failure);
        if (part.stoppedAt < 0)
            return; // the content ended in this part: what follows is not read
        const std::vector<long long> &nextStarts = scans[i + 1].found.m_recordStarts;
        if (nextStarts.empty() || nextStarts.front() != part.stoppedAt) {
            TitleScan rest;
            rest.run(file, part.stoppedAt, kNoEnd, chunk);
            append(std::move(rest.found));
            if (rest.failure)
                std::rethrow_exception(rest.failure);
            return;
        }
    }
}

void readTitles(LineReader &reader, std::vector<std::string> &titles)
{
    TitleIndex index;
    const auto copy = [&titles, &index] { titles.insert(titles.end(), index.titles().begin(), index.titles().end()); };
    try {
        index.read(reader);
    } catch (...) {
        copy();
        throw;
    }
    copy();
}

void readTitles(const std::string &fileName, std::vector<std::string> &titles)
{
    LineReader reader(fileName);
    readTitles(reader, titles);
}

} // namespace unitfile
