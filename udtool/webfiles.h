#pragma once

#include <string_view>

// The web catalogue's style and script, kept as files of their own in web/
// (so that a browser and a linter read them as they are) and built into
// udtool as bytes by cmake/embedfile.cmake.
namespace udtool {

// One style for every page. Narrow screens get stacked rows and labels above
// values, and any word breaks rather than push the page sideways; print keeps
// each heading with what follows it.
std::string_view catalogueCss();

// The index's search. The units' texts come from ricerca.js, and only the
// rows shown are ever built, a page at a time: laying out every row of a
// large catalogue is what makes a page slow.
std::string_view catalogueJs();

} // namespace udtool
