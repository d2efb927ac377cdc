#pragma once

#include "jsonreader.h"
#include "output.h"
#include "recordwriter.h"
#include "unit.h"

#include <cstddef>
#include <memory>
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
    ~UnitSource();
    UnitSource(const UnitSource &) = delete;
    UnitSource &operator=(const UnitSource &) = delete;

    // Fills unit (whatever it held) with the next unit; false after the
    // last, once the text is read to its end. Throws Invalid or
    // udtool::JsonSyntax.
    bool next(unitfile::Unit &unit);

private:
    std::unique_ptr<udtool::JsonReader> m_reader;
    bool m_array = false;
    bool m_done = false;
    std::size_t m_count = 0;
};

// Every unit of a JSON text, checked as UnitSource checks them, as records
// ready to append in one stroke. Throws as UnitSource.
unitfile::RecordBatch readRecords(udtool::JsonText json, const unitfile::RecordForm &form);

} // namespace unitjson
