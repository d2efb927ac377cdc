// Times the "Cerca unità" window on a generated catalogue: reading the
// catalogue's search text once; Ctrl+F, the window's thread never busy more
// than 100 ms while the text is read beside it; then every keystroke of a
// few searches as a user types them (and deletes them), from the key to the
// list filled and drawn. The goal is 100 ms a keystroke on 100,000 units,
// the first included.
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
#include <functional>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

// The window's thread alone: the text is read on another.
double cpuMilliseconds()
{
    return threadProcessorMilliseconds();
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
    // Ctrl+F: the window opens and answers while the text is read. Each
    // turn of its event loop is timed, on the clock and of the processor.
    QElapsedTimer ready;
    ready.start();
    Keystroke longest{0, 0};
    const auto turn = [&longest](const std::function<void()> &work) {
        QElapsedTimer clock;
        clock.start();
        const double cpu = cpuMilliseconds();
        work();
        longest.wall = std::max(longest.wall, clock.nsecsElapsed() / 1e6);
        longest.cpu = std::max(longest.cpu, cpuMilliseconds() - cpu);
    };
    turn([&window] { window.open(); });
    const QString reading = window.countLabel->text();
    // Typing goes on meanwhile; the words are searched once the text is read.
    turn([&window] { window.wordsBox->setText(QStringLiteral("giardino")); });
    // The event loop is run by turns while the text is read: a turn's time
    // is time the window's thread was busy.
    while (window.reading()) {
        turn([] { QApplication::processEvents(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    turn([] { QApplication::processEvents(); });
    std::printf("Ctrl+F: \"%s\" at once; the text read and the words typed meanwhile answered after %.0f ms (%s)\n",
                qPrintable(reading), ready.nsecsElapsed() / 1e6, qPrintable(window.countLabel->text()));
    std::printf("        the window's thread busy at most %.1f ms on the clock, %.1f ms of processor "
                "(goal: 100 ms)\n",
                longest.wall, longest.cpu);
    window.wordsBox->clear();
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
    Keystroke first{-1, -1};
    std::printf("ms a keystroke (clock / processor)\n%-36s %15s %15s %5s\n", "search (typed, then deleted)", "median",
                "worst", "keys");
    for (const QString &words : searches) {
        std::vector<double> wall, cpu;
        const auto type = [&](const QString &text) {
            const Keystroke k = keystroke(window, text);
            if (first.wall < 0)
                first = k;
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
    std::printf("the first keystroke:        %.1f ms on the clock, %.1f ms of processor (goal: 100 ms)\n", first.wall,
                first.cpu);
    std::printf("every keystroke, clock:     median %.1f ms, 95th percentile %.1f ms, worst %.1f ms\n", w.median, w.p95,
                w.worst);
    std::printf("every keystroke, processor: median %.1f ms, 95th percentile %.1f ms, worst %.1f ms (goal: 100 ms)\n",
                c.median, c.p95, c.worst);
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(dir);
    return 0;
}
