#pragma once

#include <chrono>
#include <string>

namespace unitfile {

// Writers of a catalogue take turns: each holds this exclusive lock for its
// whole read-modify-write. The lock is the kernel's, on the catalogue file
// itself, so it vanishes with its holder (a crash or kill leaves none
// behind); a catalogue renamed over meanwhile is noticed and the new file is
// locked instead. Readers take no lock.
class CatalogueLock {
public:
    static constexpr std::chrono::milliseconds kPatience{5000};

    // Waits up to patience for the lock on the regular file at path. Throws
    // SaveRefused (Busy) when another writer keeps it, IoError when the file
    // cannot be opened for writing or is not a regular file.
    explicit CatalogueLock(const std::string &path, std::chrono::milliseconds patience = kPatience);
    ~CatalogueLock();
    CatalogueLock(const CatalogueLock &) = delete;
    CatalogueLock &operator=(const CatalogueLock &) = delete;

private:
#ifdef _WIN32
    void *m_handle = nullptr;
#else
    int m_fd = -1;
#endif
};

} // namespace unitfile
