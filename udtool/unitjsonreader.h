#pragma once

#include "jsonreader.h"
#include "recordwriter.h"
#include "unit.h"

#include <cstddef>
#include <memory>
#include <stdexcept>

// Reads units in the JSON form of unitjson.h, strictly, ready for the record
// writer.
namespace unitjson {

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
