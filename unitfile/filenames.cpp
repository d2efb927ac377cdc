/*
 * Finds files by name with ASCII case ignored, and converts between UTF-8 text and paths.
 * resolveFileName scans the folder and compares its entries through sameNameIgnoringCase;
 * fileExists builds on its result. Errors of the file system are taken as "not found" and do not
 * throw.
 */
#include "filenames.h"

#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include "winfile.h"
#endif

namespace fs = std::filesystem;

namespace unitfile {
bool sameNameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        // Only A to Z are folded. Bytes of accented UTF-8 letters must match exactly, so "É" and
        // "é" stay different.
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

std::string resolveFileName(const std::string &name)
{
    std::error_code ec;
#ifdef _WIN32
    // The system finds a name in any case there; the entry is still looked
    // up, so that a file replaced under it keeps its name as stored.
    if (name.find_first_of("/\\:") != std::string::npos)
        return name;
#else
    // symlink_status does not follow links, so even a link whose target is gone counts as the
    // exact name.
    if (fs::exists(fs::symlink_status(name, ec)))
        return name;
#endif

    const fs::path given = pathFromUtf8(name);
    const fs::path folder = given.parent_path();
    const std::string wanted = utf8FromPath(given.filename());
    fs::path found;
    int matches = 0;
    // A folder that cannot be opened sets ec and ends the loop with no match, so the name comes
    // back as given.
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (sameNameIgnoringCase(utf8FromPath(it->path().filename()), wanted)) {
            found = it->path().filename();
            ++matches;
        }
    }
    // For a bare name folder is empty, and the result is the stored name alone, without "./".
    return matches == 1 ? utf8FromPath(folder / found) : name;
}

bool fileExists(const std::string &name)
{
    std::error_code ec;
    return fs::is_regular_file(pathFromUtf8(resolveFileName(name)), ec);
}

fs::path pathFromUtf8(const std::string &utf8)
{
#ifdef _WIN32
    return fs::path(win::widen(utf8));
#else
    return fs::path(utf8);
#endif
}

std::string utf8FromPath(const fs::path &path)
{
#ifdef _WIN32
    return win::narrow(path.wstring());
#else
    return path.string();
#endif
}

} // namespace unitfile
