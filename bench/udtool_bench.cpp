// Times udtool's list and check over a large catalogue against a raw scan of
// the same bytes (reading them and counting CRs with memchr), and the web
// catalogue of all its units.
//   udtool_bench [UNITS]       (default 100000)
#include "cataloguegenerator.h"
#include "commands.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

namespace {

double millisecondsOf(const std::function<void()> &run, int repeats)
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

long long rawScan(const char *path)
{
    std::FILE *f = std::fopen(path, "rb");
    std::setvbuf(f, nullptr, _IONBF, 0);
    std::vector<char> buffer(1 << 20);
    long long lines = 0;
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0;) {
        for (const char *p = buffer.data(), *end = p + n;
             (p = static_cast<const char *>(std::memchr(p, '\r', static_cast<std::size_t>(end - p)))); ++p)
            ++lines;
    }
    std::fclose(f);
    return lines;
}

} // namespace

int main(int argc, char *argv[])
{
    const int units = argc > 1 ? std::atoi(argv[1]) : 100000;
    const auto dir = std::filesystem::temp_directory_path() / "orbelo-udtool-bench";
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    generateCatalogue("invio.dat", units);
    // What the commands print goes nowhere; the figures go to standard error.
    if (!std::freopen("/dev/null", "w", stdout))
        return 1;

    long long lines = 0;
    const double raw = millisecondsOf([&lines] { lines = rawScan("invio.dat"); }, 7);
    const double list = millisecondsOf([] { udtool::list("invio.dat"); std::fflush(stdout); }, 7);
    const double check = millisecondsOf([] { udtool::check("invio.dat"); std::fflush(stdout); }, 7);
    const double html = millisecondsOf([] { udtool::html("invio.dat", "web"); }, 1);

    std::fprintf(stderr, "catalogue: %d units, %.1f MB, %lld lines\n", units,
                 std::filesystem::file_size("invio.dat") / 1e6, lines);
    std::fprintf(stderr, "raw scan (read + memchr CR): %8.2f ms\n", raw);
    std::fprintf(stderr, "udtool list:                 %8.2f ms   %.2f x raw scan\n", list, list / raw);
    std::fprintf(stderr, "udtool check:                %8.2f ms   %.2f x raw scan\n", check, check / raw);
    std::fprintf(stderr, "udtool html (all units):     %8.2f ms\n", html);
    std::filesystem::current_path(dir.parent_path());
    std::filesystem::remove_all(dir);
    return 0;
}
