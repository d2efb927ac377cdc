#pragma once

#include "jsonreader.h"
#include "output.h"
#include "recordwriter.h"
#include "unit.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// A unit in the export's JSON form, and back (docs/unit.schema.json).
// Fields go by the field table's keys. A line is given as a person would
// write it, a number for an option, true or false for a check box, a text
// otherwise, whenever add would take that back as the same bytes; any other
// line is given as {"come_salvato": "the line"}, kept as stored. Text is
// UTF-8 decoded from Windows-1252, one character per byte, so every byte can
// be recovered.
namespace unitjson {

// The key of the form that keeps a line as stored.
inline constexpr const char *kAsStored = "come_salvato";

// Writes the unit, numbered as the program loads it, as export lays it out.
void write(udtool::Output &out, const unitfile::Unit &unit, int number);

// A unit the catalogue cannot take; the message (Italian, UTF-8) names the
// unit and the field.
class Invalid : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The units of a JSON text (one unit, or an array of them), one at a time,
// each whole and checked as the program's Save checks what it stores, ready
// for the record writer.
class UnitSource {
public:
    explicit UnitSource(udtool::JsonText json);
    // The units of the top-level array of json from offset from on, where
    // one of them starts.
    UnitSource(udtool::JsonText json, std::size_t from);
    ~UnitSource();
    UnitSource(const UnitSource &) = delete;
    UnitSource &operator=(const UnitSource &) = delete;

    // Fills unit (whatever it held) with the next unit; false after the
    // last, once the text is read to its end. Throws Invalid or
    // udtool::JsonSyntax.
    bool next(unitfile::Unit &unit);

    // Makes next() end the units at offset stop when an item of the array
    // starts exactly there; stopped() then says so. A reader that passes
    // the offset reads on to the end.
    void stopAt(std::size_t stop) { m_stop = stop; }
    bool stopped() const { return m_stopped; }

private:
    std::unique_ptr<udtool::JsonReader> m_reader;
    bool m_array = false;
    bool m_done = false;
    bool m_stopped = false;
    std::optional<std::size_t> m_stop;
    std::size_t m_count = 0;
};

// How readRecords shares out the reading: at most this many threads (0:
// as many as the machine runs at once), each with at least so many bytes.
struct Sharing {
    std::size_t threads = 0;
    std::size_t minimumPart = std::size_t{4} << 20;
};

// Every unit of a JSON text, checked as UnitSource checks them, as records
// ready to append in one stroke. A large array is read by several threads
// at once, each from a unit that starts a line; the outcome and every
// message are those of one reader from the start. Throws as UnitSource.
std::vector<unitfile::RecordBatch> readRecords(udtool::JsonText json, const unitfile::RecordForm &form,
                                               const Sharing &sharing = {});

} // namespace unitjson
