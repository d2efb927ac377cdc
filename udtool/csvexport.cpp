// Every unit as one row of a spreadsheet: fields by their Italian names,
// options also as their texts, check boxes as true/false.
#include "commands.h"

#include "catalogscan.h"
#include "fieldtable.h"
#include "fieldtext.h"
#include "output.h"
#include "textout.h"
#include "unit.h"
#include "unitformat.h"

#include <charconv>

namespace udtool {
namespace {

// A cell of text that is UTF-8 already (captions, option texts).
void utf8Cell(Output &out, std::string_view text)
{
    if (!textout::csvNeedsQuotes(text)) {
        out << text;
        return;
    }
    out << "\"";
    for (std::size_t from = 0;;) {
        const std::size_t quote = text.find('"', from);
        out << text.substr(from, quote - from);
        if (quote == std::string_view::npos)
            break;
        out << "\"\"";
        from = quote + 1;
    }
    out << "\"";
}

void header(Output &out)
{
    out << "Numero";
    for (const unitfile::FieldSpec &f : unitfile::fieldTable()) {
        out << ",";
        utf8Cell(out, f.name);
        if (f.encoding == unitfile::FieldEncoding::Option) {
            out << ",";
            utf8Cell(out, std::string(f.name) + " (testo)");
        }
    }
    out << ",Narrazione,Completa\r\n";
}

void row(Output &out, const unitfile::ScannedRecord &r)
{
    const unitfile::Unit &unit = r.unit;
    char number[16];
    out << std::string_view(
        number, static_cast<std::size_t>(std::to_chars(number, number + sizeof number, r.number).ptr - number));
    static const std::string none;
    for (const unitfile::FieldSpec &f : unitfile::fieldTable()) {
        const auto i = static_cast<std::size_t>(f.position - 1);
        const std::string &line = i < unit.fields.size() ? unit.fields[i] : none; // a short record has fewer
        out << ",";
        if (f.encoding == unitfile::FieldEncoding::Flag && (line == unitfile::kTicked || line == unitfile::kUnticked))
            out << (line == unitfile::kTicked ? "true" : "false");
        else
            textout::csvCell(out, line);
        if (f.encoding == unitfile::FieldEncoding::Option) {
            out << ",";
            utf8Cell(out, unitfile::optionText(f, line));
        }
    }
    // The narrative as the program shows it, in one cell, a line per line.
    std::size_t shown = 0;
    const std::string *only = nullptr;
    for (const std::string &line : unit.narrative) {
        if (unitfile::shownInNarrative(line)) {
            ++shown;
            only = &line;
        }
    }
    // Lines are joined by line breaks: more than one always needs quotes.
    const bool quotes = shown > 1 || (shown == 1 && textout::csvNeedsQuotes(*only));
    out << (quotes ? ",\"" : ",");
    bool first = true;
    for (const std::string &line : unit.narrative) {
        if (!unitfile::shownInNarrative(line))
            continue;
        if (!first)
            out << "\n";
        first = false;
        if (quotes)
            textout::csvQuoted(out, line);
        else
            textout::utf8(out, line);
    }
    out << (quotes ? "\"," : ",") << (unit.complete() ? "true\r\n" : "false\r\n");
}

} // namespace

int exportCsv(const std::string &catalogue, bool bom)
{
    unitfile::LineReader reader(catalogue); // nothing is printed for a catalogue that cannot be read
    Output out;
    if (bom)
        out << "\xEF\xBB\xBF";
    header(out);
    unitfile::scanCatalogue(reader, [&](const unitfile::ScannedRecord &r) { row(out, r); });
    out.flush();
    return 0;
}

} // namespace udtool
