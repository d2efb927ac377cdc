// Times udtool's list and check over a large catalogue against a raw scan of
// the same bytes (reading them and counting CRs with memchr), and the web
// catalogue of all its units.
//   udtool_bench [UNITS]       (default 100000)
#include "benchtiming.h"
#include "cataloguegenerator.h"
#include "commands.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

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
