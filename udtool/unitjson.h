#pragma once

#include "fieldtable.h"

#include <string>
#include <string_view>

// A unit in the export's JSON form, and back (docs/unit.schema.json).
// Fields go by the field table's keys. A line is given as a person would
// write it, a number for an option, true or false for a check box, a text
// otherwise, whenever add would take that back as the same bytes; any other
// line is given as {"come_salvato": "the line"}, kept as stored. Text is
// UTF-8 decoded from Windows-1252, one character per byte, so every byte can
// be recovered. unitjsonwriter.h writes the form, unitjsonreader.h reads it;
// here are the rules both keep on what a line may be.
namespace unitjson {

// The key of the form that keeps a line as stored.
inline constexpr const char *kAsStored = "come_salvato";

// What keeps a line from being written plainly, or from being stored at all.
enum class Problem { None, CarriageReturn, LineFeed, CtrlZ, Marker, Terminator, EndsRecord, BlankTitle, TooLong };

// In each, breakers says which of CR, LF and Ctrl-Z the line holds, as
// textout::lineBreakers says it.
Problem storableProblem(std::string_view line, unsigned breakers);
Problem plainTextProblem(const unitfile::FieldSpec &f, std::string_view line, unsigned breakers);
Problem storableNarrativeProblem(std::string_view line, unsigned breakers);
Problem plainNarrativeProblem(std::string_view line, unsigned breakers);

// The problem in words (Italian), after the name of the line.
std::string problemText(Problem p);

} // namespace unitjson
