#pragma once

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "iobuffer.h"

// The median time of a few runs, in milliseconds.
inline double millisecondsOf(const std::function<void()> &run, int repeats = 7)
{
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Milliseconds of processor time this thread has used.
inline double threadProcessorMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Milliseconds of processor time the whole process has used, every thread.
inline double processProcessorMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The clock and the processor time of the same runs, each the median: on a
// machine shared with other work the processor's time tells the cost. Work
// done on several threads at once takes more of the processor than of the
// clock.
struct Timing {
    double clock;
    double processor;
};
inline Timing timingOf(const std::function<void()> &run, int repeats = 7)
{
    std::vector<double> clock;
    std::vector<double> processor;
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const double cpu = processProcessorMilliseconds();
        run();
        processor.push_back(processProcessorMilliseconds() - cpu);
        clock.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(clock.begin(), clock.end());
    std::sort(processor.begin(), processor.end());
    return {clock[clock.size() / 2], processor[processor.size() / 2]};
}

// The yardstick: reading the file in 1 MiB chunks (into a buffer placed as
// the readers' are) and counting its CRs with
// memchr. The count is returned (and should be used) so that the compiler
// cannot drop the search.
inline long long rawScan(const char *path)
{
    std::FILE *f = std::fopen(path, "rb");
    if (!f)
        return -1;
    std::setvbuf(f, nullptr, _IONBF, 0);
    unitfile::IoBuffer buffer(1 << 20);
    long long lines = 0;
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0;) {
        const char *p = buffer.data();
        const char *end = p + n;
        while ((p = static_cast<const char *>(std::memchr(p, '\r', static_cast<std::size_t>(end - p))))) {
            ++lines;
            ++p;
        }
    }
    std::fclose(f);
    return lines;
}
