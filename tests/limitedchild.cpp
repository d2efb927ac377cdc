/*
 * Forks, limits one resource in the child alone, runs the work there and turns the wait status
 * into a ChildEnd; a failed fork or wait leaves its defaults.
 */
#include "limitedchild.h"

#ifndef _WIN32

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

ChildEnd inLimitedChild(const std::function<int()> &work, rlim_t limit, int resource, AtFileSizeLimit atLimit)
{
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, atLimit == AtFileSizeLimit::Killed ? SIG_DFL : SIG_IGN);
        const rlimit r{limit, limit};
        setrlimit(resource, &r);
        int status = 125;
        try {
            status = work();
        } catch (...) {}
        // Unlike exit, _exit neither runs the parent's exit handlers nor flushes buffers copied
        // from it.
        _exit(status);
    }
    ChildEnd end;
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) < 0)
        return end;
    if (WIFEXITED(status))
        end.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        end.signal = WTERMSIG(status);
    return end;
}

#endif
