// Any bytes as a catalogue: the web search's index of its units is written
// whole, each file where its name says, and every file it names is written.
#include "catalogscan.h"
#include "linereader.h"
#include "webfolder.h"
#include "websearch.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace {

class MemoryFolder : public udtool::WebFolderWriter {
public:
    void makeFolder(const std::string &name) override { folders[name] = true; }
    void write(const std::string &name, const std::string &text) override
    {
        const std::string folder = name.substr(0, name.rfind('/'));
        if (!folders.count(folder) || files.count(name))
            std::abort(); // a file outside a folder made first, or written twice
        files[name] = text;
    }
    std::map<std::string, bool> folders;
    std::map<std::string, std::string> files;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    unitfile::LineReader reader(std::make_unique<unitfile::MemorySource>(input));
    udtool::WebSearchIndex index;
    unitfile::scanCatalogue(reader, [&](const unitfile::ScannedRecord &r) { index.add(r.unit); });
    MemoryFolder folder;
    udtool::SearchFiles files(folder);
    const std::string manifest = index.write(files);
    if (manifest.rfind("unita: ", 0) != 0 || !folder.files.count(udtool::searchFilePath('p', 0)))
        std::abort();
    for (const auto &[name, text] : folder.files) {
        // Each file gives its parts under its own name.
        const std::string own = name.substr(name.rfind('/') + 1, name.size() - name.rfind('/') - 1 - 3);
        if (text.rfind("catalogoParte(\"" + own + "\",", 0) != 0 || text.substr(text.size() - 3) != ");\n")
            std::abort();
    }
    return 0;
}
