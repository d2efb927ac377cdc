#pragma once

#include "unit.h"
#include "unitoutline.h"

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

// The index, unit by unit: it comes with its first page of rows, the same
// rows its script builds, and every unit's index texts as data for the
// search.
class WebIndex {
public:
    // Adds the next unit, whose page lies at path.
    void add(const std::string &path, const unitfile::Unit &unit, const unitfile::UnitOutline &outline);
    // The text of kSearchFile.
    std::string searchData() const;
    // The text of kIndexFile.
    std::string page() const;

private:
    std::string m_rows;
    std::string m_data;
    int m_units = 0;
};

} // namespace udtool
