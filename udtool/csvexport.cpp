// Every unit as one row of a spreadsheet: fields by their Italian names,
// options also as their texts, check boxes as true/false.
#include "commands.h"

#include "catalogscan.h"
#include "cp1252.h"
#include "fieldtable.h"
#include "output.h"
#include "unitformat.h"

namespace udtool {
namespace {

std::string csvField(std::string_view text)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

std::string header()
{
    std::string row = "Numero";
    for (const unitfile::FieldSpec &f : unitfile::fieldTable()) {
        row += ',' + csvField(f.name);
        if (f.encoding == unitfile::FieldEncoding::Option)
            row += ',' + csvField(std::string(f.name) + " (testo)");
    }
    return row + ",Narrazione,Completa\r\n";
}

std::string row(const unitfile::ScannedRecord &r)
{
    const unitfile::Unit &unit = r.unit;
    std::string out = std::to_string(r.number);
    for (const unitfile::FieldSpec &f : unitfile::fieldTable()) {
        const std::string &line = unit.field(f.position);
        if (f.encoding == unitfile::FieldEncoding::Flag && (line == "T" || line == "F"))
            out += line == "T" ? ",true" : ",false";
        else
            out += ',' + csvField(cp1252::toUtf8(line));
        if (f.encoding == unitfile::FieldEncoding::Option)
            out += ',' + csvField(unitfile::optionText(f.position, line));
    }
    std::string narrative;
    for (const std::string &line : unitfile::shownNarrative(unit))
        narrative += (narrative.empty() ? "" : "\n") + cp1252::toUtf8(line);
    return out + "," + csvField(narrative) + "," + (unit.complete() ? "true" : "false") + "\r\n";
}

} // namespace

int exportCsv(const std::string &catalogue, bool bom)
{
    unitfile::LineReader reader(catalogue); // nothing is printed for a catalogue that cannot be read
    Output out;
    if (bom)
        out << "\xEF\xBB\xBF";
    out << header();
    unitfile::scanCatalogue(reader, [&](const unitfile::ScannedRecord &r) { out << row(r); });
    out.flush();
    return 0;
}

} // namespace udtool
