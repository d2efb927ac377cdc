#pragma once

#include <string>
#include <utility>

#include "outputfile.h"

// Files replaced at one stroke: new content is written to a work file beside
// the target, put on the disk and renamed over it, so that at every moment
// the target holds either all of the old content or all of the new.
namespace unitfile {

// A new file of ours beside a file of the catalogue's (its name, a dot,
// eight hexadecimal digits, ".new"), made empty, then written and renamed
// into place. It is held from its making to its end, so that
// recoverAfterCrash tells it from one whose writer is gone, and removed when
// it goes away without having been renamed.
class WorkFile {
public:
    // Makes the file beside the one at path. Throws IoError.
    explicit WorkFile(const std::string &beside);
    ~WorkFile();
    WorkFile(const WorkFile &) = delete;
    WorkFile &operator=(const WorkFile &) = delete;

    const std::string &path() const { return m_path; }
    // Renames it over target in one step (a file that exists is replaced);
    // then there is nothing left to remove. Throws IoError.
    void replace(const std::string &target);

private:
    std::string m_path;
    bool m_renamed = false;
#ifdef _WIN32
    void *m_handle = nullptr;
#else
    int m_fd = -1;
#endif
};

// Whether a name is one WorkFile gives its files beside name: name, a dot,
// eight hexadecimal digits, ".new".
bool isWorkFileOf(const std::string &entry, const std::string &name);

// Gives a new file the permission bits, group and (where the system lets us)
// owner of the one it replaces, so that a shared catalogue stays shared.
void keepAccess(const std::string &fresh, const std::string &original);

// Puts new content in place of the file at one stroke: written beside it,
// flushed to the disk, given the file's access and renamed over it.
// beforeRename runs when the new content is safely on disk: whatever it
// throws leaves the file as it was.
template <typename Write, typename BeforeRename>
void replaceAtomically(const std::string &path, Write &&write, BeforeRename &&beforeRename)
{
    WorkFile fresh(path);
    OutputFile out(fresh.path(), OutputFile::Mode::Update);
    write(out);
    out.flushToDisk();
    out.close();
    keepAccess(fresh.path(), path);
    beforeRename(fresh.path());
    fresh.replace(path);
    syncFolderOf(path);
}

template <typename Write>
void replaceAtomically(const std::string &path, Write &&write)
{
    replaceAtomically(path, std::forward<Write>(write), [](const std::string &) {});
}

} // namespace unitfile
