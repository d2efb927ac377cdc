// Times what a user waits for in the windows, on generated catalogues of
// several sizes side by side, each step next to the limit it is measured
// against in the same run:
//   title index (titles read, title box filled)  against an mmap of the file
//                                                 counting its marker bytes
//                                                 (and a plain read() of it)
//   pick of the first, middle and last unit      against 1 ms, whatever the size
//     (in-process: setting the entry and running the pick, as the keyboard does)
//   Enter on the last title in the open list     against the same on 9 units
//   start of the program as a process until the  against the same on 9 units
//     title list is filled
//   replace (the writer alone)                    against cp + fsync + rename
//                                                 + cp to temp.tmp
// Each figure is the median of a few runs.
//   catalogue_bench [--csv FILE] [UNITS...]       (default 10000 100000 1000000)
//   catalogue_bench --start-once [UNIT]           one start in the current folder
#include "benchtiming.h"
#include "cataloguegenerator.h"
#include "combobox.h"
#include "errorreport.h"
#include "fieldbinding.h"
#include "iobuffer.h"
#include "recordwriter.h"
#include "mainwindow.h"
#include "readmedialog.h"
#include "searchwindow.h"
#include "softwaredialog.h"
#include "unitformat.h"
#include "programwindows.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QStyleFactory>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The floor of any title scan: the file mapped and its marker bytes counted.
long long mappedMarkerCount(const char *path)
{
    const int fd = ::open(path, O_RDONLY);
    if (fd < 0)
        return -1;
    struct stat st {};
    ::fstat(fd, &st);
    const auto size = static_cast<std::size_t>(st.st_size);
    void *map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED)
        return -1;
    long long count = 0;
    const char *p = static_cast<const char *>(map);
    const char *end = p + size;
    while ((p = static_cast<const char *>(std::memchr(p, unitfile::kMarker, static_cast<std::size_t>(end - p))))) {
        ++count;
        ++p;
    }
    ::munmap(map, size);
    return count;
}

// read() of the whole file in 1 MiB blocks, nothing else.
long long plainRead(const char *path)
{
    const int fd = ::open(path, O_RDONLY);
    if (fd < 0)
        return -1;
    unitfile::IoBuffer buffer(1 << 20);
    long long total = 0;
    for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;)
        total += n;
    ::close(fd);
    return total;
}

void shell(const char *command)
{
    if (std::system(command) != 0)
        std::fprintf(stderr, "failed: %s\n", command);
}

template <typename Ready>
void waitFor(Ready ready, const char *what)
{
    if (!QTest::qWaitFor(ready, 60000))
        std::fprintf(stderr, "never came: %s\n", what);
}

// A start of the program as a process: the benchmark runs itself in the
// catalogue's folder, making the windows as the program does and ending when
// the title list is filled and shown; with a unit number after it, once that
// unit is picked and shown (for measuring the memory a long line takes).
int startOnce(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    ProgramWindows windows;
    if (!windows.start())
        std::fprintf(stderr, "never came: activation\n");
    QApplication::processEvents();
    if (argc > 2) {
        mainWindow()->titleBox()->setItemIndex(std::atoi(argv[2]));
        mainWindow()->showPickedUnit();
        QApplication::processEvents();
    }
    return mainWindow()->titleBox()->count() > 0 ? 0 : 1;
}

const char *self = nullptr;

// From starting the process to its end, the title list filled: on the clock,
// and the processor time the process used.
Timing startTime(const fs::path &folder)
{
    std::vector<double> processor;
    const double clock = millisecondsOf(
        [&folder, &processor] {
            const pid_t pid = ::fork();
            if (pid == 0) {
                if (::chdir(folder.c_str()) == 0)
                    ::execl(self, self, "--start-once", static_cast<char *>(nullptr));
                ::_exit(127);
            }
            int status = 0;
            rusage usage{};
            if (pid < 0 || ::wait4(pid, &status, 0, &usage) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
                std::fprintf(stderr, "a start in %s failed\n", folder.c_str());
            const auto ms = [](const timeval &t) {
                return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
            };
            processor.push_back(ms(usage.ru_utime) + ms(usage.ru_stime));
        },
        5);
    std::sort(processor.begin(), processor.end());
    return {clock, processor[processor.size() / 2]};
}

// The open list, End, then Enter: from the key to the unit on screen.
double enterOnLastTime()
{
    ProgramWindows windows;
    if (!windows.start())
        std::fprintf(stderr, "never came: activation\n");
    ComboBox *box = mainWindow()->titleBox();
    return millisecondsOf([box] {
        box->setFocus();
        box->setItemIndex(0);
        box->showPopup();
        QAbstractItemView *view = box->view();
        waitFor([view] { return view->isVisible(); }, "the open list");
        QTest::keyClick(view, Qt::Key_End);
        QTest::keyClick(view, Qt::Key_Return);
        waitFor([view] { return !view->isVisible(); }, "the list closed");
        QApplication::processEvents();
    });
}

double pickTime(int k)
{
    return millisecondsOf([k] {
        mainWindow()->titleBox()->setItemIndex(k);
        mainWindow()->showPickedUnit();
    });
}

// "Cerca unità" on the catalogue of the current folder: Ctrl+F, then a word
// typed key by key once the text is read. The longest time the window's
// thread was busy while the text was read, and the slowest keystroke (the
// first included), each from the key to the list drawn.
struct SearchTiming {
    double openBusy = 0;
    double worstKey = 0;
};
SearchTiming searchTime()
{
    const unitfile::Catalogue catalogue;
    SearchWindow window(nullptr, catalogue);
    SearchTiming timing;
    const auto timed = [](const std::function<void()> &work) {
        QElapsedTimer clock;
        clock.start();
        work();
        return static_cast<double>(clock.nsecsElapsed()) / 1e6;
    };
    // The event loop is run by turns while the text is read: a turn's time
    // is time the window's thread was busy.
    timing.openBusy = timed([&window] { window.open(); });
    while (window.reading()) {
        timing.openBusy = std::max(timing.openBusy, timed([] { QApplication::processEvents(); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const QString word = QStringLiteral("giardino");
    for (qsizetype n = 1; n <= word.size(); ++n) {
        timing.worstKey = std::max(timing.worstKey, timed([&window, &word, n] {
                                       window.wordsBox->setText(word.left(n));
                                       QApplication::processEvents(); // the search
                                       QApplication::processEvents(); // the list drawn
                                   }));
    }
    return timing;
}

struct Row {
    const char *label;
    const char *goal;
    std::map<int, double> value;
    std::map<int, double> limit;
    double most = 0; // the largest ratio to the limit the goal allows; 0: none
};

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A report would wait for a click on its message box: print it instead.
    errorreport::setSink([](errorreport::Kind, const QString &text) {
        std::fprintf(stderr, "report: %s\n", text.toUtf8().constData());
    });
    if (argc > 1 && std::strcmp(argv[1], "--start-once") == 0)
        return startOnce(argc, argv);
    static const std::string program = fs::canonical("/proc/self/exe").string();
    self = program.c_str();
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    std::string csv;
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--csv") == 0 && i + 1 < argc)
            csv = argv[++i];
        else
            sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty())
        sizes = {10000, 100000, 1000000};

    const fs::path base = fs::temp_directory_path() / "orbelo-bench";
    fs::remove_all(base);
    const fs::path small = base / "sample";
    fs::create_directories(small);
    for (const auto &entry : fs::directory_iterator(ORBELO_EXAMPLES_DIR))
        fs::copy_file(entry.path(), small / entry.path().filename());

    // The nine-unit sample: what the large catalogues are measured against.
    fs::current_path(small);
    startTime(small); // the program's own files in the system's cache, as for any later start
    const Timing smallStart = startTime(small);
    const double smallEnter = enterOnLastTime();

    Row index{"title index (titles + box)", "<= 1.5 x min(mmap count, read)", {}, {}, 1.5};
    // The titles are read on several threads at once: their processor time
    // is the sum of the threads', shown beside one read()'s.
    Row indexProcessor{"  the same, processor time", "(for comparison: all threads)", {}, {}, 0};
    Row readRow{"  read() against the mmap count", "(for comparison)", {}, {}, 0};
    Row first{"pick of the first unit", "<= 1 ms", {}, {}, 1.0};
    Row middle{"pick of the middle unit", "<= 1 ms", {}, {}, 1.0};
    Row last{"pick of the last unit", "<= 1 ms", {}, {}, 1.0};
    Row enter{"Enter on the last title, window", "<= 1.3 x 9 units", {}, {}, 1.3};
    // Above 100,000 units reading the file itself is allowed for.
    Row start{"start to filled list, process", "<= 1.3 x (9 units [+ read() > 100k])", {}, {}, 1.3};
    Row startProcessor{"  the same, processor time", "(for comparison: 9 units [+ read() > 100k])", {}, {}, 0};
    Row replace{"replace (Save's writer)", "<= 1.1 x floor", {}, {}, 1.1};
    Row searchOpen{"Ctrl+F: longest busy while reading", "<= 100 ms", {}, {}, 1.0};
    Row searchKey{"keystroke in Cerca unita, worst", "<= 100 ms", {}, {}, 1.0};
    std::map<int, double> megabytes;

    for (const int units : sizes) {
        const fs::path dir = base / std::to_string(units);
        fs::create_directories(dir);
        for (const auto &entry : fs::directory_iterator(small)) {
            if (entry.path().filename() != "invio.dat")
                fs::copy_file(entry.path(), dir / entry.path().filename());
        }
        fs::current_path(dir);
        generateCatalogue("invio.dat", units);
        megabytes[units] = static_cast<double>(fs::file_size("invio.dat")) / 1e6;
        const int repeats = units >= 1000000 ? 3 : 7;

        long long markers = 0;
        index.limit[units] = millisecondsOf([&markers] { markers = mappedMarkerCount("invio.dat"); }, repeats);
        if (markers != units)
            std::fprintf(stderr, "the mapped count found %lld markers\n", markers);
        const Timing read = timingOf([] { plainRead("invio.dat"); }, repeats);
        readRow.value[units] = read.clock;
        readRow.limit[units] = index.limit[units];
        // Where mapping costs more than reading (page faults are dear on some
        // machines), the title index is held to the quicker of the two.
        index.limit[units] = std::min(index.limit[units], readRow.value[units]);
        {
            ProgramWindows windows;
            const Timing titles = timingOf([] { mainWindow()->loadTitles(); }, repeats);
            index.value[units] = titles.clock;
            indexProcessor.value[units] = titles.processor;
            indexProcessor.limit[units] = read.processor;
            const int count = mainWindow()->titleBox()->count();
            first.value[units] = pickTime(0);
            middle.value[units] = pickTime(count / 2);
            last.value[units] = pickTime(count - 1);
            first.limit[units] = middle.limit[units] = last.limit[units] = 1.0;
        }
        enter.value[units] = enterOnLastTime();
        enter.limit[units] = smallEnter;
        const Timing started = startTime(dir);
        start.value[units] = started.clock;
        start.limit[units] = smallStart.clock + (units > 100000 ? read.clock : 0);
        startProcessor.value[units] = started.processor;
        startProcessor.limit[units] = smallStart.processor + (units > 100000 ? read.processor : 0);

        const SearchTiming search = searchTime();
        searchOpen.value[units] = search.openBusy;
        searchKey.value[units] = search.worstKey;
        searchOpen.limit[units] = searchKey.limit[units] = 100;
        {
            ProgramWindows windows;
            mainWindow()->loadTitles();
            const int k = mainWindow()->titleBox()->count() / 2;
            mainWindow()->titleBox()->setItemIndex(k);
            mainWindow()->showPickedUnit();
            const unitfile::Unit unit = fieldbinding::gather(*mainWindow(), *softwareDialog());
            replace.limit[units] = millisecondsOf(
                [] {
                    shell(
                        "cp invio.dat copia.new && sync copia.new && mv copia.new copia.dat && cp copia.dat copia.tmp");
                },
                repeats);
            replace.value[units] = millisecondsOf([&] { unitfile::writeRecord(k, "invio.dat", unit); }, repeats);
        }
        fs::current_path(base);
        fs::remove_all(dir);
    }

    std::printf("%-34s", "catalogue");
    for (const int units : sizes)
        std::printf(" | %9d units %6.0f MB      ", units, megabytes[units]);
    std::printf(" | goal\n");
    const auto print = [&](const Row &row) {
        std::printf("%-34s", row.label);
        for (const int units : sizes) {
            const double value = row.value.at(units);
            const double limit = row.limit.at(units);
            std::printf(" | %9.2f ms (limit %8.2f) %5.2fx", value, limit, value / limit);
        }
        bool met = true;
        for (const int units : sizes)
            met = met && row.value.at(units) <= row.most * row.limit.at(units);
        std::printf(" | %s%s\n", row.goal, row.most > 0 ? (met ? "  met" : "  NOT MET") : "");
    };
    for (const Row *row : {&index, &indexProcessor, &readRow, &first, &middle, &last, &enter, &start, &startProcessor,
                           &replace, &searchOpen, &searchKey})
        print(*row);
    std::printf("9-unit sample: start %.2f ms (%.2f ms of processor), Enter on the last title %.2f ms\n",
                smallStart.clock, smallStart.processor, smallEnter);

    if (!csv.empty()) {
        if (std::FILE *out = std::fopen(csv.c_str(), "w")) {
            std::fprintf(out, "step,units,megabytes,ms,limit_ms\n");
            for (const Row *row : {&index, &indexProcessor, &readRow, &first, &middle, &last, &enter, &start,
                                   &startProcessor, &replace, &searchOpen, &searchKey}) {
                for (const int units : sizes)
                    std::fprintf(out, "\"%s\",%d,%.1f,%.3f,%.3f\n", row->label, units, megabytes[units],
                                 row->value.at(units), row->limit.at(units));
            }
            std::fclose(out);
        }
    }
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(base);
    return 0;
}
