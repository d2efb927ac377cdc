// Every unit as a JSON object from which add restores it byte for byte,
// written as the scan finds it.
#include "commands.h"

#include "catalogscan.h"
#include "output.h"
#include "unitjsonwriter.h"

namespace udtool {

int exportJson(const std::string &catalogue, bool bom)
{
    unitfile::LineReader reader(catalogue); // nothing is printed for a catalogue that cannot be read
    Output out;
    if (bom)
        out << "\xEF\xBB\xBF";
    out << "[";
    bool first = true;
    unitfile::scanCatalogue(reader, [&](const unitfile::ScannedRecord &r) {
        out << (first ? "\n" : ",\n");
        unitjson::write(out, r.unit, r.number);
        first = false;
    });
    out << (first ? "]\n" : "\n]\n");
    out.flush();
    return 0;
}

} // namespace udtool
