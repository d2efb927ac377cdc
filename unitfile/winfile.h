#pragma once

// The Windows forms of the file calls the catalogue's saving rests on. Paths
// are UTF-8 everywhere in this library; here they become the system's wide
// strings, so that no name is bent through a code page.
#ifdef _WIN32

#include <cstdio>
#include <string>
#include <vector>

namespace unitfile::win {

std::wstring widen(const std::string &utf8);
std::string narrow(const std::wstring &wide);

// The error code (see errors.h) for a Windows error: the catalogue's home
// platform numbers its errors as Windows does, so most pass unchanged.
int codeFromError(unsigned long error);
// The error code for a failed open of path: a folder is refused as access
// denied, whatever the system said.
int codeForOpenFailure(const std::string &path, unsigned long error);

enum class Access {
    Read,      // a regular file that exists, for reading
    CreateNew, // a file that must not exist yet, for writing
    Update,    // a regular file that exists, for writing in place
};

// Opens a file as a stdio stream. Every file is opened letting others read,
// write and rename over it, as POSIX systems do: a reader never stops a
// writer's replace. size, when given, receives the file's size. Throws
// IoError.
std::FILE *open(const std::string &path, Access access, long long *size = nullptr);

// Puts what was written through the stream on the disk itself
// (FlushFileBuffers). Throws IoError.
void flushToDisk(std::FILE *file);

// Renames from over to in one step, to replacing a file that exists (and that
// others may hold open), the rename itself written through to the disk
// before it returns. Throws IoError; to is then unchanged.
void replaceFile(const std::string &from, const std::string &to);

// The command line's arguments in UTF-8, whatever the console's code page.
std::vector<std::string> arguments();

} // namespace unitfile::win

#endif
