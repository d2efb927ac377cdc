// udtool html: the web catalogue of a catalogue, its pages drawn unit by
// unit as the catalogue is read and published into the folder at one stroke.
#include "commands.h"

#include "catalogscan.h"
#include "webfolder.h"
#include "webpages.h"

namespace udtool {

int html(const std::string &catalogue, const std::string &folder)
{
    unitfile::LineReader reader(catalogue); // a catalogue that cannot be read stops here, before any folder is made
    publishWebFolder(catalogue, folder, [&reader](WebFolderWriter &out) {
        WebIndex index(out);
        unitfile::scanCatalogue(reader, [&](const unitfile::ScannedRecord &r) {
            if (r.number % 1000 == 0) {
                if (r.number == 0)
                    out.makeFolder(kPagesFolder);
                out.makeFolder(pageFolder(r.number));
            }
            const std::string path = pagePath(r.number);
            const unitfile::UnitOutline outline = unitfile::unitOutline(r.unit);
            out.write(path, unitPage(outline));
            index.add(path, r.unit, outline);
        });
        index.finish();
    });
    return 0;
}

} // namespace udtool
