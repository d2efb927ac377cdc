// Any bytes as a catalogue, saved into in either mode: the file keeps every
// line outside the record written, and only what the format says changes.
#include "fieldtable.h"
#include "fuzzfile.h"
#include "linereader.h"
#include "recordwriter.h"
#include "unitformat.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// The lines come without their ends, so comparing them cannot show how each one ended; the raw
// bytes are compared separately for that.
Lines linesOf(const std::string &name)
{
    Lines out;
    unitfile::LineReader reader(name);
    while (!reader.atEnd())
        out.emplace_back(reader.readLine());
    return out;
}

// Aborting makes a failed check a crash the fuzzer reports, and unlike assert it also works with
// NDEBUG defined.
void require(bool condition)
{
    if (!condition)
        std::abort();
}

// The blank middle line must be dropped on saving. The last line contains the terminator character
// but is longer than it, so it must stay narrative.
const Lines kNarrative = {"prima", "  ", "seconda \xA7"};

// Built once and shared by every run. The marker is left as Unit sets it.
const unitfile::Unit &unit()
{
    static const unitfile::Unit u = [] {
        unitfile::Unit out;
        out.field(unitfile::kTitlePosition) = "Titolo \xE0";
        for (int p = 2; p <= 43; ++p)
            out.field(p) = p == 23 || (p >= 25 && p <= 30) ? "1" : "v" + std::to_string(p);
        out.narrative = kNarrative;
        return out;
    }();
    return u;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The result runs from -1 to 4, so replacing is tried on records that may not exist.
    const int k = static_cast<int>(data[0] % 6) - 1; // -1 appends
    writeInput(fuzzPath("invio.dat"), data + 1, size - 1);
    const std::string before = readWhole(fuzzPath("invio.dat"));
    const Lines old = linesOf(fuzzPath("invio.dat"));

    unitfile::WriteOutcome outcome;
    try {
        outcome = unitfile::writeRecord(k, fuzzPath("invio.dat"), unit());
    } catch (const unitfile::SaveRefused &) {
        // A refused save must leave the catalogue untouched, byte for byte.
        require(readWhole(fuzzPath("invio.dat")) == before);
        return 0;
    }
    const std::string after = readWhole(fuzzPath("invio.dat"));

    Lines record{unit().marker};
    record.insert(record.end(), unit().fields.begin(), unit().fields.end());
    record.push_back(kNarrative[0]);
    record.push_back(kNarrative[2]);

    if (k == -1) {
        // The old readable content stays in front, but for a Ctrl-Z in its
        // last 128 bytes and a line end for a last line without one.
        std::size_t cut = before.size();
        // A file of 200 bytes is searched from byte 72, one of 128 or fewer from its start.
        const std::size_t window = before.size() > 128 ? before.size() - 128 : 0;
        if (const auto z = before.find('\x1A', window); z != std::string::npos)
            cut = z;
        // A Ctrl-Z ahead of the window must have led to a refusal, so none may be left here.
        // Without any, find gives npos, which passes as the largest value.
        require(before.find('\x1A') >= window);
        std::string expected = before.substr(0, cut);
        // An empty file, a final CR and a final CR LF count as ended. A lone LF does not: "abc\n"
        // becomes "abc\n\r\n" before the record.
        const bool ended = expected.empty() || expected.back() == '\r' ||
                           (expected.size() >= 2 && expected.compare(expected.size() - 2, 2, "\r\n") == 0);
        if (!ended)
            expected += "\r\n";
        for (const std::string &line : record)
            expected += line + "\r\n";
        expected += "\xA7\r\n";
        require(after == expected);
        return 0;
    }

    // Replace: the lines before record k's marker and after the old record
    // are the old ones; the record count stays; temp.tmp holds the same.
    require(readWhole(fuzzPath("temp.tmp")) == after);
    const Lines now = linesOf(fuzzPath("invio.dat"));
    std::size_t at = 0;
    for (int counter = -1; at < old.size(); ++at) {
        if (unitfile::isMarker(old[at]) && ++counter == k)
            break;
    }
    // When k has no marker the loop runs off the end, so a save that went through must have had
    // one.
    require(at < old.size());
    std::size_t end = at + 1;
    bool nextMarker = false;
    // A marker among the field lines cuts the old record short: that line belongs to the next
    // record and must survive.
    for (int p = 1; p <= unitfile::kFieldCount && end < old.size() && !nextMarker; ++p) {
        if (unitfile::isMarker(old[end]))
            nextMarker = true;
        else
            ++end;
    }
    bool terminated = false;
    while (!nextMarker && end < old.size()) {
        if (unitfile::isTerminator(old[end])) {
            terminated = true;
            ++end;
            break;
        }
        if (unitfile::isMarker(old[end]))
            nextMarker = true;
        else
            ++end;
    }
    require(outcome.oldRecordIncomplete == !terminated);
    // The old record gives way to the new lines plus one terminator line; what stood before and
    // after keeps its length.
    require(now.size() == at + record.size() + 1 + (old.size() - end));
    for (std::size_t i = 0; i < at; ++i)
        require(now[i] == old[i]);
    for (std::size_t i = 0; i < record.size(); ++i)
        require(now[at + i] == record[i]);
    // An existing terminator line is kept as it was; a missing one is supplied.
    require(now[at + record.size()] == (terminated ? old[end - 1] : std::string("\xA7")));
    for (std::size_t i = end; i < old.size(); ++i)
        require(now[at + record.size() + 1 + (i - end)] == old[i]);
    std::size_t markersBefore = 0;
    std::size_t markersAfter = 0;
    for (const std::string &line : old)
        markersBefore += unitfile::isMarker(line);
    for (const std::string &line : now)
        markersAfter += unitfile::isMarker(line);
    require(markersBefore == markersAfter);
    // Every line ends in CR LF now.
    std::string rebuilt;
    for (const std::string &line : now)
        rebuilt += line + "\r\n";
    require(rebuilt == after);
    return 0;
}
