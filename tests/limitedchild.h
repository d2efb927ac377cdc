#pragma once

// Children run under resource limits, as on a disk that fills up or a
// machine short of memory. There is no such per-process limit on Windows.
#ifndef _WIN32

#include <functional>

#include <sys/resource.h>

// How a child process ended.
struct ChildEnd {
    int status = -1; // its exit status, when it exited
    int signal = 0;  // the signal that ended it, if one did
};

// What a write that reaches the file-size limit does to the child.
enum class AtFileSizeLimit {
    WriteFails, // SIGXFSZ ignored: the write fails with EFBIG
    Killed,     // SIGXFSZ at its default, as a shell under prlimit leaves it
};

// Runs work in a child process whose resource (RLIMIT_FSIZE: bytes a file
// may grow to) is limited to limit. The child exits with work's result, or
// 125 when work throws.
ChildEnd inLimitedChild(const std::function<int()> &work, rlim_t limit, int resource = RLIMIT_FSIZE,
                        AtFileSizeLimit atLimit = AtFileSizeLimit::WriteFails);

#endif
