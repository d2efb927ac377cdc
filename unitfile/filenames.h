#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace unitfile {

// Whether two file names are the same, ASCII letters compared regardless of
// case, as names are found below.
bool sameNameIgnoringCase(std::string_view a, std::string_view b);

// The name under which a file name is found in its folder (the current
// directory for a bare name).
// The exact name wins when it exists; otherwise a single entry whose name
// matches regardless of (ASCII) letter case is used, since catalogues copied
// from old disks often arrive as INVIO.DAT. With no match, or several, the
// name is returned as given, so that opening it reports the missing file.
std::string resolveFileName(const std::string &name);

// True when a regular file (not a directory) of that name exists, found as
// resolveFileName finds it.
bool fileExists(const std::string &name);

// A path from this library's UTF-8 text, and back. Windows keeps paths as
// wide strings, which the standard library's narrow forms would take in a
// code page instead.
std::filesystem::path pathFromUtf8(const std::string &utf8);
std::string utf8FromPath(const std::filesystem::path &path);

} // namespace unitfile
