// Times the "Cerca unità" window on a generated catalogue: reading the
// catalogue's search text once, then every keystroke of a few searches as a
// user types them (and deletes them), from the key to the list filled and
// drawn. The goal is 100 ms a keystroke on 100,000 units.
//   search_bench [UNITS]       (default 100000)
#include "benchtiming.h"
#include "cataloguegenerator.h"
#include "searchtext.h"
#include "searchwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QStyleFactory>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

double cpuMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Milliseconds from setting the box's text to the results drawn: on the
// clock, and of the processor's time (which other programs on a busy
// machine do not swell).
struct Keystroke {
    double wall;
    double cpu;
};
Keystroke keystroke(SearchWindow &window, const QString &text)
{
    QElapsedTimer clock;
    clock.start();
    const double cpu = cpuMilliseconds();
    window.wordsBox->setText(text);
    QApplication::processEvents(); // the search
    QApplication::processEvents(); // the list drawn
    return {clock.nsecsElapsed() / 1e6, cpuMilliseconds() - cpu};
}

struct Spread {
    double median, p95, worst;
};
Spread spreadOf(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times[times.size() * 95 / 100], times.back()};
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    const int units = argc > 1 ? std::atoi(argv[1]) : 100000;

    const auto dir = std::filesystem::temp_directory_path() / "orbelo-search-bench";
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    generateCatalogue("invio.dat", units);
    const auto bytes = std::filesystem::file_size("invio.dat");
    std::printf("catalogue: %d units, %.1f MB\n", units, bytes / 1e6);

    std::size_t found = 0;
    const double cpu = cpuMilliseconds();
    const double read = millisecondsOf([&] { found = unitfile::SearchText("invio.dat").unitCount(); }, 3);
    std::printf("search text read once: %.0f ms on the clock (median of 3), %.0f ms of processor each (%zu units)\n",
                read, (cpuMilliseconds() - cpu) / 3, found);

    const unitfile::Catalogue catalogue;
    SearchWindow window(nullptr, catalogue);
    window.open(); // reads the text, as the first Ctrl+F does
    QApplication::processEvents();

    // Words of the generated catalogue, common and rare; an accented one
    // typed without its accent; a word no unit holds.
    const QStringList searches = {
        QStringLiteral("giardino"),        QStringLiteral("memoria suoni"),
        QStringLiteral("perche compagni"), QStringLiteral("osservazione autonomia cartellone"),
        QStringLiteral("12345"),           QStringLiteral("zebra"),
        QStringLiteral("attivita"),
    };
    std::vector<double> allWall, allCpu;
    std::printf("ms a keystroke (clock / processor)\n%-36s %15s %15s %5s\n", "search (typed, then deleted)", "median",
                "worst", "keys");
    for (const QString &words : searches) {
        std::vector<double> wall, cpu;
        const auto type = [&](const QString &text) {
            const Keystroke k = keystroke(window, text);
            wall.push_back(k.wall);
            cpu.push_back(k.cpu);
        };
        for (int n = 1; n <= words.size(); ++n)
            type(words.left(n));
        const QString shown = window.countLabel->text();
        for (int n = static_cast<int>(words.size()) - 1; n >= 1; --n)
            type(words.left(n));
        keystroke(window, QString());
        allWall.insert(allWall.end(), wall.begin(), wall.end());
        allCpu.insert(allCpu.end(), cpu.begin(), cpu.end());
        const Spread w = spreadOf(wall), c = spreadOf(cpu);
        std::printf("%-36s %6.1f / %6.1f %6.1f / %6.1f %5zu  %s\n", qPrintable(words), w.median, c.median, w.worst,
                    c.worst, wall.size(), qPrintable(shown));
    }
    const Spread w = spreadOf(allWall), c = spreadOf(allCpu);
    std::printf("every keystroke, clock:     median %.1f ms, 95th percentile %.1f ms, worst %.1f ms\n", w.median, w.p95,
                w.worst);
    std::printf("every keystroke, processor: median %.1f ms, 95th percentile %.1f ms, worst %.1f ms (goal: 100 ms)\n",
                c.median, c.p95, c.worst);
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(dir);
    return 0;
}
