#pragma once

#include "unit.h"
#include "unitoutline.h"
#include "webfolder.h"
#include "websearch.h"

#include <string>

// The pages of the web catalogue: one per unit, drawn from its outline, and
// the index, which lists the units and searches them in the page.
namespace udtool {

// The names of what a web catalogue holds, from its folder.
inline constexpr const char *kIndexFile = "index.html";
inline constexpr const char *kSearchFile = "ricerca.js";
inline constexpr const char *kPagesFolder = "unita";

// Where unit k's page lies, from the catalogue's folder: a thousand pages
// to a folder, so that none grows too large to browse or to write fast.
std::string pageFolder(int k);
std::string pagePath(int k);

// A unit's page, for reading and printing.
std::string unitPage(const unitfile::UnitOutline &outline);

// The index, unit by unit: it comes with its first page of rows, and writes
// the rows of every unit and the search index as script files for the
// page's script.
class WebIndex {
public:
    explicit WebIndex(WebFolderWriter &out);
    // Adds the next unit, whose page lies at path.
    void add(const std::string &path, const unitfile::Unit &unit, const unitfile::UnitOutline &outline);
    // Writes the rest: the last rows, the search index, kSearchFile and
    // kIndexFile.
    void finish();

private:
    void writeRows();
    std::string page() const;

    WebFolderWriter &m_out;
    SearchFiles m_files;
    WebSearchIndex m_search;
    std::string m_rows;     // the first page's, in HTML
    std::string m_fileRows; // those of the rows file being filled
    int m_units = 0;
};

} // namespace udtool
