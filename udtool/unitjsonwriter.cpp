/*
 * Lays a unit out as a JSON object, choosing for each line between a plain value and the as-stored
 * object. A line goes out plain only when it passes the plain test for its field or for the
 * narrative; otherwise it is wrapped, so its exact text is kept. Everything goes straight to the
 * Output in a fixed order, with each comma written before the entry it introduces.
 */
#include "unitjsonwriter.h"

#include "fieldtable.h"
#include "fieldtext.h"
#include "textout.h"
#include "unitformat.h"
#include "unitjson.h"

#include <algorithm>
#include <charconv>

namespace unitjson {
namespace {

using unitfile::FieldEncoding;
using unitfile::FieldSpec;
using unitfile::optionText;
using unitfile::plainOption;

// A field's ` "key": ` at its indent, in «campi» and «opzioni» alike.
void writeMemberStart(udtool::Output &out, const FieldSpec &f)
{
    out << "  \"" << f.key << "\": ";
}

void writeAsStored(udtool::Output &out, std::string_view line)
{
    out << "{\"" << kAsStored << "\": ";
    udtool::textout::jsonString(out, line);
    out << "}";
}

// A text line, plain or kept as stored (field is null for a narrative line).
void writeLine(udtool::Output &out, const FieldSpec *field, std::string_view line)
{
    const unsigned breakers = udtool::textout::lineBreakers(line);
    // Uses the same plain tests as the reader, with the same breaker flags, so a line written
    // plain here is not refused there for its form. Loosening a test on one side only would break
    // that.
    const Problem p = field ? plainTextProblem(*field, line, breakers) : plainNarrativeProblem(line, breakers);
    if (p == Problem::None)
        udtool::textout::jsonString(out, line);
    else
        writeAsStored(out, line);
}

void writeNumber(udtool::Output &out, long long n)
{
    // The longest long long takes 20 characters with its sign, so to_chars cannot run out of room.
    // It adds no closing zero, hence the length taken from result.ptr.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, n);
    out << std::string_view(digits, static_cast<std::size_t>(result.ptr - digits));
}

} // namespace

void write(udtool::Output &out, const unitfile::Unit &unit, int number)
{
    const auto &table = unitfile::fieldTable();
    out << "{\n \"numero\": ";
    writeNumber(out, number);
    // Said first, as add refuses such a unit whatever else it holds.
    if (!unit.complete())
        out << ",\n \"completo\": false";
    out << ",\n \"campi\": {";
    // An incomplete unit may have fewer lines than the table; only those present are written, and
    // lines beyond the table have no key to go under.
    const std::size_t fields = std::min(unit.fields.size(), table.size());
    for (std::size_t i = 0; i < fields; ++i) {
        const FieldSpec &f = table[i];
        const std::string &line = unit.fields[i];
        out << (i == 0 ? "\n" : ",\n");
        writeMemberStart(out, f);
        int value = 0;
        switch (f.encoding) {
        case FieldEncoding::Option:
            if (plainOption(f, line, value))
                writeNumber(out, value);
            else
                writeAsStored(out, line);
            break;
        case FieldEncoding::Flag:
            // Only these two exact texts become booleans, and the reader turns true and false back
            // into the same two. Any other line is kept as stored.
            if (line == unitfile::kTicked || line == unitfile::kUnticked)
                out << (line == unitfile::kTicked ? "true" : "false");
            else
                writeAsStored(out, line);
            break;
        default:
            writeLine(out, &f, line);
            break;
        }
    }
    // With no fields the object closes at once as {}, without an empty line inside.
    out << (fields ? "\n }" : "}") << ",\n \"opzioni\": {";
    bool first = true;
    // A second pass over the same fields, giving the option texts for people to read; the values
    // that count are the numbers already written in «campi».
    for (std::size_t i = 0; i < fields; ++i) {
        const FieldSpec &f = table[i];
        if (f.encoding != FieldEncoding::Option)
            continue;
        out << (first ? "\n" : ",\n");
        writeMemberStart(out, f);
        // Option texts are UTF-8 already; none needs escaping.
        out << "\"" << optionText(f, unit.fields[i]) << "\"";
        first = false;
    }
    out << (first ? "}" : "\n }") << ",\n \"narrazione\": [";
    for (std::size_t i = 0; i < unit.narrative.size(); ++i) {
        const std::string &line = unit.narrative[i];
        out << (i == 0 ? "\n  " : ",\n  ");
        writeLine(out, nullptr, line);
    }
    out << (unit.narrative.empty() ? "]" : "\n ]");
    // Written only when it differs from the single character the reader assumes by default, such
    // as a marker with a space beside it. The length of 1 is explicit because kMarker is one
    // character, not a closed string.
    if (unit.marker != std::string_view(&unitfile::kMarker, 1)) {
        out << ",\n \"marcatore\": ";
        udtool::textout::jsonString(out, unit.marker);
    }
    // No comma or line end follows, so the caller decides what stands between units.
    out << "\n}";
}

} // namespace unitjson
