// Storing a unit: appends and replaces, byte for byte, and what a failure
// part-way leaves behind.
#include "atomicfile.h"
#include "cataloguelock.h"
#include "crashrecovery.h"
#include "errors.h"
#include "filenames.h"
#include "inputfile.h"
#include "limitedchild.h"
#include "linereader.h"
#include "outputfile.h"
#include "unitformat.h"
#include "recordreader.h"
#include "recordwriter.h"
#include "scratchdir.h"
#include "titleindex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <random>
#include <set>
#include <thread>
#include <utility>

#include <csignal>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif
#ifdef __linux__
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {

unitfile::Unit unitFor(const std::string &title, const Lines &narrative = {})
{
    unitfile::Unit unit;
    unit.fields = sampleFields(title);
    unit.narrative = narrative;
    return unit;
}

// What a stored record looks like: marker, fields, non-blank narrative, terminator.
std::string stored(const std::string &title, const Lines &narrative)
{
    return recordBytes(sampleFields(title), narrative);
}

unitfile::WriteOutcome save(int k, const std::string &title, const Lines &narrative = {"n"})
{
    return unitfile::writeRecord(k, "invio.dat", unitFor(title, narrative));
}

// Appends the units through appendRecords, handing them over one by one.
std::size_t appendAll(const std::vector<unitfile::Unit> &units, const unitfile::RecordForm &form = {})
{
    std::size_t next = 0;
    return unitfile::appendRecords(
        "invio.dat",
        [&](unitfile::Unit &unit) {
            if (next == units.size())
                return false;
            unit = units[next++];
            return true;
        },
        form);
}

template <typename Action>
void expectRefused(unitfile::SaveRefused::Reason reason, Action action)
{
    try {
        action();
        FAIL() << "the save was not refused";
    } catch (const unitfile::SaveRefused &e) {
        EXPECT_EQ(e.reason(), reason);
    }
}

} // namespace

// ---- append ----------------------------------------------------------------

struct AppendCase {
    const char *name;
    std::string before; // the file's bytes
    std::string kept;   // what of them stays in front of the new record
};

void PrintTo(const AppendCase &c, std::ostream *os)
{
    *os << c.name;
}

class Append : public ::testing::TestWithParam<AppendCase> {};

TEST_P(Append, AddsTheRecordAtTheEnd)
{
    ScratchDir dir;
    writeFile("invio.dat", GetParam().before);
    save(-1, "Nuova", {"uno", "", "   ", "  due  "});
    EXPECT_EQ(readFile("invio.dat"), GetParam().kept + stored("Nuova", {"uno", "  due  "}));
    EXPECT_FALSE(fs::exists("temp.tmp"));
}

const std::string kOne = stored("Uno", {"a"});

const AppendCase kAppendCases[] = {
    AppendCase{"empty_file", "", ""},
    AppendCase{"after_a_record", kOne, kOne},
    AppendCase{"last_line_without_line_end", kOne + "coda", kOne + "coda\r\n"},
    AppendCase{"ends_in_cr", kOne + "coda\r", kOne + "coda\r"},
    AppendCase{"ends_in_lf_alone", kOne + "coda\n", kOne + "coda\n\r\n"},
    AppendCase{"ctrl_z_as_last_byte", kOne + "\x1A", kOne},
    AppendCase{"earlier_ctrl_z_in_the_last_128_bytes",
               kOne + "\x1A"
                      "abc\x1A",
               kOne},
    AppendCase{"ctrl_z_after_a_line_without_end", kOne + "coda\x1A", kOne + "coda\r\n"},
    // The Ctrl-Z is the window's first byte; "coda" has no line end, so one CR LF belongs there either way.
    AppendCase{"ctrl_z_128_bytes_from_the_end", kOne + "coda\x1A" + std::string(127, 'x'), kOne + "coda\r\n"},
    // The kept content ends its line just before the window: no second line end.
    AppendCase{"ctrl_z_128_bytes_from_the_end_after_a_line_end", kOne + "\x1A" + std::string(127, 'x'), kOne},
    AppendCase{"only_a_ctrl_z", "\x1A", ""},
};

INSTANTIATE_TEST_SUITE_P(Files, Append, ::testing::ValuesIn(kAppendCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Several units in one append: the same rules for the file's end, then every
// record in the order given.
class AppendSeveral : public ::testing::TestWithParam<AppendCase> {};

TEST_P(AppendSeveral, AddsEveryRecordAtTheEnd)
{
    ScratchDir dir;
    writeFile("invio.dat", GetParam().before);
    EXPECT_EQ(appendAll({unitFor("Prima", {"uno", "", "  due  "}), unitFor("Seconda"), unitFor("Terza", {"tre"})}), 3u);
    EXPECT_EQ(readFile("invio.dat"),
              GetParam().kept + stored("Prima", {"uno", "  due  "}) + stored("Seconda", {}) + stored("Terza", {"tre"}));
    EXPECT_FALSE(fs::exists("temp.tmp"));
}

INSTANTIATE_TEST_SUITE_P(Files, AppendSeveral, ::testing::ValuesIn(kAppendCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(AppendSeveral, KeepsBlankLinesWhenTheFormSaysSoAndNoUnitsLeaveTheFileAlone)
{
    ScratchDir dir;
    writeFile("invio.dat", kOne);
    EXPECT_EQ(appendAll({}), 0u);
    EXPECT_EQ(readFile("invio.dat"), kOne);
    appendAll({unitFor("A", {"", "a"}), unitFor("B", {" "})}, {.keepBlankNarrativeLines = true});
    EXPECT_EQ(readFile("invio.dat"), kOne + stored("A", {"", "a"}) + stored("B", {" "}));
}

TEST(AppendSeveral, ALargeBatchComesOutWholeAndInOrder)
{
    ScratchDir dir;
    writeFile("invio.dat", kOne);
    // About ten megabytes of records: far more than one unit's worth of room.
    std::vector<unitfile::Unit> units;
    std::string expected = kOne;
    for (int i = 0; i < 3000; ++i) {
        const Lines narrative(10, std::string(300, static_cast<char>('a' + i % 26)));
        units.push_back(unitFor("Unit\xE0 " + std::to_string(i), narrative));
        expected += stored("Unit\xE0 " + std::to_string(i), narrative);
    }
    EXPECT_EQ(appendAll(units), units.size());
    EXPECT_EQ(readFile("invio.dat"), expected);
}

TEST(AppendSeveral, OneUnitThatCannotBeStoredStopsThemAll)
{
    ScratchDir dir;
    writeFile("invio.dat", kOne);
    unitfile::Unit broken = unitFor("Rotta");
    broken.narrative = {"due\rrighe"};
    try {
        appendAll({unitFor("Buona"), broken, unitFor("Altra")});
        FAIL() << "the append was not refused";
    } catch (const unitfile::SaveRefused &e) {
        EXPECT_EQ(e.reason(), unitfile::SaveRefused::Reason::LineEndInValue);
        EXPECT_EQ(e.position(), 44);
    }
    EXPECT_EQ(readFile("invio.dat"), kOne);

    const std::string hidden = kOne + "\x1A" + std::string(200, 'x');
    writeFile("invio.dat", hidden);
    expectRefused(unitfile::SaveRefused::Reason::HiddenByCtrlZ, [] { appendAll({unitFor("A"), unitFor("B")}); });
    EXPECT_EQ(readFile("invio.dat"), hidden);

    // A source that fails part-way, as a file of units does at a bad one.
    writeFile("invio.dat", kOne);
    int given = 0;
    EXPECT_THROW(unitfile::appendRecords("invio.dat",
                                         [&given](unitfile::Unit &unit) {
                                             if (++given == 3)
                                                 throw std::runtime_error("unità non valida");
                                             unit = unitFor("U" + std::to_string(given));
                                             return true;
                                         }),
                 std::runtime_error);
    EXPECT_EQ(readFile("invio.dat"), kOne);
}

TEST(AppendSeveral, WaitsItsTurnBehindAnotherWriter)
{
    ScratchDir dir;
    writeFile("invio.dat", kOne);
    std::promise<void> locked;
    // Another writer holds the lock and appends a record of its own before
    // it lets go: the units come after that record.
    std::thread other([&locked] {
        const unitfile::CatalogueLock lock("invio.dat");
        locked.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::ofstream("invio.dat", std::ios::binary | std::ios::app) << stored("Altro scrittore", {"x"});
    });
    locked.get_future().wait();
    appendAll({unitFor("A"), unitFor("B")});
    other.join();
    EXPECT_EQ(readFile("invio.dat"), kOne + stored("Altro scrittore", {"x"}) + stored("A", {}) + stored("B", {}));
}

TEST(Append, ACtrlZBeforeTheLast128BytesWouldHideTheRecord)
{
    ScratchDir dir;
    const std::string bytes = kOne + "\x1A" + std::string(200, 'x');
    writeFile("invio.dat", bytes);
    expectRefused(unitfile::SaveRefused::Reason::HiddenByCtrlZ, [] { save(-1, "Nuova"); });
    EXPECT_EQ(readFile("invio.dat"), bytes);
}

TEST(Append, TheFileMustExist)
{
    ScratchDir dir;
    try {
        save(-1, "Nuova");
        FAIL();
    } catch (const unitfile::IoError &e) {
        EXPECT_EQ(e.code(), 2);
    }
    EXPECT_FALSE(fs::exists("invio.dat"));
}

TEST(Append, ANarrativeOfBlankLinesStoresNone)
{
    ScratchDir dir;
    writeFile("invio.dat", "");
    save(-1, "Vuota", {"", "  ", "\t"});
    EXPECT_EQ(readFile("invio.dat"), stored("Vuota", {}));
    const auto r = unitfile::readRecord("invio.dat", 0);
    EXPECT_EQ(r.status, unitfile::RecordRead::Status::Found);
    EXPECT_TRUE(r.unit.narrative.empty());
}

// ---- replace ---------------------------------------------------------------

TEST(Replace, TheOnlyRecordOfAFile)
{
    ScratchDir dir;
    writeFile("invio.dat", kOne);
    save(0, "Nuovo titolo", {"x"});
    EXPECT_EQ(readFile("invio.dat"), stored("Nuovo titolo", {"x"}));
    EXPECT_EQ(readFile("temp.tmp"), readFile("invio.dat"));
}

TEST(Replace, EverythingOutsideTheRecordStays)
{
    ScratchDir dir;
    const std::string head = crlf({"intestazione", "", "  "});
    const std::string between = crlf({"", "testo tra le unit\xE0"});
    const std::string third = stored("Tre", {"c", "", "cc"});
    // The old record's terminator has spaces around it: it is written back as read.
    std::string second = stored("Due", {"b1", "b2", "b3"});
    second.replace(second.size() - 3, 3, " \xA7 \r\n");
    writeFile("invio.dat", head + kOne + between + second + third);
    save(1, "Nuovo", {"nuova narrazione"});
    std::string expected = stored("Nuovo", {"nuova narrazione"});
    expected.replace(expected.size() - 3, 3, " \xA7 \r\n");
    EXPECT_EQ(readFile("invio.dat"), head + kOne + between + expected + third);
    EXPECT_EQ(readFile("temp.tmp"), readFile("invio.dat"));
}

TEST(Replace, LineEndsBecomeCrLfAndCtrlZEndsTheFile)
{
    ScratchDir dir;
    writeFile("invio.dat",
              "prima\rseconda\nterza\r\n\xE7\r\n" + crlf(sampleFields("Uno")) + "\xA7\r\nfine" + "\x1A" + "dopo");
    save(0, "Uno");
    EXPECT_EQ(readFile("invio.dat"),
              "prima\r\nseconda\nterza\r\n\xE7\r\n" + crlf(sampleFields("Uno")) + "n\r\n\xA7\r\nfine\r\n");
}

TEST(Replace, ARecordPastTheLastIsRefusedAndTheFileStays)
{
    ScratchDir dir;
    const std::string bytes = kOne + "coda\n";
    writeFile("invio.dat", bytes);
    expectRefused(unitfile::SaveRefused::Reason::RecordNotInFile, [] { save(1, "X"); });
    expectRefused(unitfile::SaveRefused::Reason::RecordNotInFile, [] { save(-2, "X"); });
    EXPECT_EQ(readFile("invio.dat"), bytes);
    for (const auto &entry : fs::directory_iterator("."))
        EXPECT_TRUE(entry.path().filename() == "invio.dat" || entry.path().filename() == "temp.tmp") << entry.path();
}

TEST(Replace, AnOldRecordWithoutTerminatorIsClosedAndSaid)
{
    ScratchDir dir;
    std::string open = kOne;
    open.resize(open.size() - 3);
    writeFile("invio.dat", open + crlf({"resto della vecchia narrazione"}));
    const unitfile::WriteOutcome outcome = save(0, "Chiusa", {"nuova"});
    EXPECT_TRUE(outcome.oldRecordIncomplete);
    EXPECT_EQ(readFile("invio.dat"), stored("Chiusa", {"nuova"}));
}

TEST(Replace, ADamagedRecordNeverTakesTheNextOneWithIt)
{
    ScratchDir dir;
    const std::string two = stored("Due", {"b"});
    std::string open = kOne;
    open.resize(open.size() - 3);                           // no terminator
    std::string shortRecord = crlf({"\xE7", "Corto", "x"}); // 2 of its 43 field lines
    for (const auto &[before, name] : {std::pair{open, "no terminator"}, std::pair{shortRecord, "short fields"}}) {
        writeFile("invio.dat", before + two);
        const unitfile::WriteOutcome outcome = save(0, "Nuovo", {"n"});
        EXPECT_TRUE(outcome.oldRecordIncomplete) << name;
        EXPECT_EQ(readFile("invio.dat"), stored("Nuovo", {"n"}) + two) << name;
    }
}

TEST(Replace, KeepsTheFilesPermissionsAndItsNameInCapitals)
{
    ScratchDir dir;
    writeFile("INVIO.DAT", kOne + stored("Due", {}));
    fs::permissions("INVIO.DAT", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    save(1, "Seconda");
#ifdef _WIN32
    // Names are one file in any case there: the entry keeps its capitals,
    // and only the read-only attribute stands for permissions.
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator("."))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"INVIO.DAT", "temp.tmp"}));
    EXPECT_EQ(readFile("INVIO.DAT"), kOne + stored("Seconda", {"n"}));
#else
    EXPECT_FALSE(fs::exists("invio.dat"));
    EXPECT_EQ(readFile("INVIO.DAT"), kOne + stored("Seconda", {"n"}));
    EXPECT_EQ(fs::status("INVIO.DAT").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The scratch copy is the catalogue's twin, access and all.
    EXPECT_EQ(readFile("temp.tmp"), readFile("INVIO.DAT"));
    EXPECT_EQ(fs::status("temp.tmp").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
#endif
    save(-1, "Terza");
    EXPECT_EQ(readFile("INVIO.DAT"), kOne + stored("Seconda", {"n"}) + stored("Terza", {"n"}));
}

// Folders are named in any language: the path is UTF-8 text, which every
// system call must take as such.
TEST(Replace, ACatalogueInAFolderWithAnAccentedName)
{
    ScratchDir dir;
    const std::string folder = "Unit\xC3\xA0 didattiche \xE2\x82\xAC";
    const std::string path = folder + "/invio.dat";
    fs::create_directory(unitfile::pathFromUtf8(folder));
    {
        unitfile::OutputFile out(path, unitfile::OutputFile::Mode::CreateNew);
        out.write(kOne);
        out.close();
    }
    unitfile::writeRecord(-1, path, unitFor("Due", {"n"}));
    unitfile::writeRecord(0, path, unitFor("Prima", {"n"}));
    unitfile::writeRecord(-1, path, unitFor("Terza", {"n"}));
    const std::string expected = stored("Prima", {"n"}) + stored("Due", {"n"}) + stored("Terza", {"n"});
    // temp.tmp keeps the content the replace left, beside the catalogue.
    EXPECT_EQ(unitfile::readBytes(path, 0, expected.size() + 1), expected);
    EXPECT_EQ(unitfile::readBytes(folder + "/temp.tmp", 0, expected.size()),
              stored("Prima", {"n"}) + stored("Due", {"n"}));
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(unitfile::pathFromUtf8(folder)))
        names.push_back(unitfile::utf8FromPath(entry.path().filename()));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"invio.dat", "temp.tmp"}));
}

TEST(Replace, TheRecordKeepsItsPlaceForTitlesAndLoader)
{
    ScratchDir dir;
    writeFile("invio.dat", kOne + stored("Due", {"b"}) + stored("Tre", {"c"}));
    save(1, "Sostituita", {"nuova"});
    Lines titles;
    unitfile::readTitles("invio.dat", titles);
    EXPECT_EQ(titles, (Lines{"Uno", "Sostituita", "Tre"}));
    EXPECT_EQ(unitfile::readRecord("invio.dat", 1).unit.narrative, Lines{"nuova"});
}

TEST(Writer, AValueWithACarriageReturnIsRefused)
{
    ScratchDir dir;
    writeFile("invio.dat", kOne);
    unitfile::Unit unit = unitFor("T");
    unit.field(5) = "due\rrighe";
    try {
        unitfile::writeRecord(-1, "invio.dat", unit);
        FAIL();
    } catch (const unitfile::SaveRefused &e) {
        EXPECT_EQ(e.reason(), unitfile::SaveRefused::Reason::LineEndInValue);
        EXPECT_EQ(e.position(), 5);
    }
    EXPECT_EQ(readFile("invio.dat"), kOne);
}

// The rewrite described line by line, without any shortcut: read a line,
// count markers, write the new record in place of record k.
std::string replacedLineByLine(const std::string &file, int k, const unitfile::Unit &unit, bool &found)
{
    std::string out;
    const auto line = [&out](std::string_view l) { out.append(l).append("\r\n"); };
    unitfile::LineReader in(file);
    int counter = -1;
    found = false;
    while (!in.atEnd()) {
        const std::string l(in.readLine());
        if (unitfile::isMarker(l) && ++counter == k) {
            found = true;
            line(unit.marker);
            std::string next;
            for (int p = 1; p <= 43 && next.empty(); ++p) {
                const std::string old(in.readLine());
                if (unitfile::isMarker(old))
                    next = old;
            }
            for (int p = 1; p <= 43; ++p)
                line(unit.field(p));
            for (const std::string &n : unit.narrative) {
                if (!unitfile::isBlank(n))
                    line(n);
            }
            bool terminated = false;
            while (next.empty() && !in.atEnd()) {
                const std::string old(in.readLine());
                if (unitfile::isTerminator(old)) {
                    line(old);
                    terminated = true;
                    break;
                }
                if (unitfile::isMarker(old))
                    next = old;
            }
            if (!terminated)
                line("\xA7");
            if (!next.empty()) {
                ++counter;
                line(next);
            }
            continue;
        }
        line(l);
    }
    return out;
}

TEST(Replace, MatchesTheLineByLineRewriteOnAnyFile)
{
    ScratchDir dir;
    std::mt19937 random(3);
    const std::string pieces[] = {"\r", "\r\n", "\n", "\xE7", " \xE7 ", "testo", "\xA7", " \xA7", "x"};
    int compared = 0;
    for (int round = 0; round < 1000; ++round) {
        std::string bytes;
        const int records = std::uniform_int_distribution<int>(0, 3)(random);
        for (int r = 0; r < records; ++r) {
            Lines narrative;
            for (int n = std::uniform_int_distribution<int>(0, 3)(random); n > 0; --n)
                narrative.push_back(pieces[std::uniform_int_distribution<int>(5, 8)(random)]);
            std::string title = "R";
            title += std::to_string(r);
            bytes += stored(title, narrative);
            for (int i = std::uniform_int_distribution<int>(0, 6)(random); i > 0; --i)
                bytes += pieces[std::uniform_int_distribution<int>(0, 8)(random)];
        }
        if (round % 7 == 0 && !bytes.empty())
            bytes.erase(std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(random));
        writeFile("invio.dat", bytes);
        const int k = std::uniform_int_distribution<int>(0, 3)(random);
        const unitfile::Unit unit = unitFor("Nuovo", {"n", " "});
        bool found = false;
        const std::string expected = replacedLineByLine("invio.dat", k, unit, found);
        try {
            unitfile::writeRecord(k, "invio.dat", unit);
            ASSERT_TRUE(found) << round;
            ASSERT_EQ(readFile("invio.dat"), expected) << round;
            ASSERT_EQ(readFile("temp.tmp"), expected) << round;
            ++compared;
        } catch (const unitfile::SaveRefused &) {
            ASSERT_FALSE(found) << round;
            ASSERT_EQ(readFile("invio.dat"), bytes) << round;
        }
    }
    EXPECT_GT(compared, 100);
}

// ---- failures part-way -----------------------------------------------------

#ifdef _WIN32
// No limit on a file's size can be set for a process there: the tests of a
// write stopped part-way are skipped, the code they test is the same.
using rlim_t = long long;
#define SKIP_WITHOUT_FILE_SIZE_LIMITS() GTEST_SKIP() << "this system has no per-process file-size limit"
int withFileSizeLimit(rlim_t, const std::function<void()> &)
{
    throw std::logic_error("no file-size limits");
}
#else
#define SKIP_WITHOUT_FILE_SIZE_LIMITS() (void)0

// Runs a save in a child process whose files may not grow past limit bytes,
// the way a full disk stops a write part-way. Returns the child's status.
int withFileSizeLimit(rlim_t limit, const std::function<void()> &save)
{
    return inLimitedChild(
               [&save] {
                   try {
                       save();
                   } catch (const unitfile::IoError &e) {
                       return e.code() == 101 ? 3 : 4;
                   } catch (...) {
                       return 5;
                   }
                   return 0;
               },
               limit)
        .status;
}
#endif

int saveWithFileSizeLimit(int k, rlim_t limit)
{
    return withFileSizeLimit(limit, [k] {
        Lines narrative(200, std::string(300, 'n'));
        unitfile::writeRecord(k, "invio.dat", unitFor("Grande", narrative));
    });
}

TEST(FailurePartWay, AnAppendLeavesTheFileAsItWas)
{
    SKIP_WITHOUT_FILE_SIZE_LIMITS();
    ScratchDir dir;
    const std::string bytes = kOne + stored("Due", {"b"});
    writeFile("invio.dat", bytes);
    EXPECT_EQ(saveWithFileSizeLimit(-1, bytes.size() + 1000), 3); // "Disk full"
    EXPECT_EQ(readFile("invio.dat"), bytes);
}

TEST(FailurePartWay, AnAppendOfSeveralUnitsStoresNoneOfThem)
{
    SKIP_WITHOUT_FILE_SIZE_LIMITS();
    ScratchDir dir;
    const std::string bytes = kOne + stored("Due", {"b"});
    // Room for the first two units but not for the third, after a Ctrl-Z
    // or not.
    for (const std::string &before : {bytes, bytes + "\x1A"
                                                     "coda"}) {
        writeFile("invio.dat", before);
        const Lines narrative(10, std::string(300, 'n'));
        const std::size_t one = stored("Grande", narrative).size();
        EXPECT_EQ(withFileSizeLimit(before.size() + 2 * one + one / 2,
                                    [&narrative] {
                                        appendAll({unitFor("Grande", narrative), unitFor("Grande", narrative),
                                                   unitFor("Grande", narrative)});
                                    }),
                  3); // "Disk full"
        EXPECT_EQ(readFile("invio.dat"), before);
        for (const auto &entry : fs::directory_iterator("."))
            EXPECT_EQ(entry.path().filename(), "invio.dat");
    }
}

TEST(FailurePartWay, AnAppendAfterACtrlZLeavesTheFileAsItWas)
{
    SKIP_WITHOUT_FILE_SIZE_LIMITS();
    ScratchDir dir;
    const std::string bytes = kOne + "\x1A"
                                     "old tail";
    writeFile("invio.dat", bytes);
    EXPECT_EQ(saveWithFileSizeLimit(-1, bytes.size() + 1000), 3);
    EXPECT_EQ(readFile("invio.dat"), bytes);
}

TEST(FailurePartWay, AReplaceLeavesTheFileAsItWas)
{
    SKIP_WITHOUT_FILE_SIZE_LIMITS();
    ScratchDir dir;
    std::string bytes;
    for (int i = 0; i < 50; ++i)
        bytes += stored("Unit\xE0 " + std::to_string(i), {"narrazione"});
    writeFile("invio.dat", bytes);
    EXPECT_EQ(saveWithFileSizeLimit(25, bytes.size() / 2), 3);
    EXPECT_EQ(readFile("invio.dat"), bytes);
    for (const auto &entry : fs::directory_iterator("."))
        EXPECT_FALSE(entry.path().extension() == ".new") << entry.path();
}

#ifdef __linux__
// Every fsync of the test binary, while a test listens: the name the file had
// at that moment, its inode, and the catalogue's size then.
namespace {
struct Flush {
    std::string name;
    ino_t inode;
    off_t catalogueSize;
};
std::vector<Flush> *g_flushes = nullptr;
// A writer process dies (as by kill -9 or a power cut) when it is about to
// flush a file whose name this accepts.
std::function<bool(const std::string &)> g_dieBeforeFlushing;
} // namespace

extern "C" int fsync(int fd)
{
    static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    if (g_flushes || g_dieBeforeFlushing) {
        char name[4096];
        const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), name, sizeof name);
        struct stat st {};
        struct stat catalogue {};
        stat("invio.dat", &catalogue);
        const std::string path(name, n > 0 ? static_cast<std::size_t>(n) : 0);
        if (g_dieBeforeFlushing && g_dieBeforeFlushing(fs::path(path).filename().string()))
            raise(SIGKILL);
        if (g_flushes && n > 0 && fstat(fd, &st) == 0)
            g_flushes->push_back({path, st.st_ino, catalogue.st_size});
    }
    return real(fd);
}

TEST(FailurePartWay, AReplaceIsOnTheDiskBeforeItTakesTheFilesPlace)
{
    ScratchDir dir;
    writeFile("invio.dat", kOne + stored("Due", {"b"}));
    std::vector<Flush> flushes;
    struct Listening {
        explicit Listening(std::vector<Flush> &f) { g_flushes = &f; }
        ~Listening() { g_flushes = nullptr; }
    } listening(flushes);
    save(1, "Nuova");
    // The file now named invio.dat was flushed while it still had another
    // name: on the disk before the rename made it the catalogue.
    struct stat now {};
    ASSERT_EQ(stat("invio.dat", &now), 0);
    const auto flushed =
        std::find_if(flushes.begin(), flushes.end(), [&](const Flush &f) { return f.inode == now.st_ino; });
    ASSERT_NE(flushed, flushes.end()) << "the new content was never flushed";
    EXPECT_NE(fs::path(flushed->name).filename(), "invio.dat") << "flushed only after the rename";
    EXPECT_EQ(readFile("invio.dat"), kOne + stored("Nuova", {"n"}));
}

TEST(FailurePartWay, SeveralUnitsReachTheDiskInOneFlushAfterTheirRollbackNote)
{
    ScratchDir dir;
    writeFile("invio.dat", kOne);
    std::vector<Flush> flushes;
    {
        struct Listening {
            explicit Listening(std::vector<Flush> &f) { g_flushes = &f; }
            ~Listening() { g_flushes = nullptr; }
        } listening(flushes);
        appendAll({unitFor("A"), unitFor("B"), unitFor("C"), unitFor("D")});
    }
    const auto named = [&](const std::string &name) {
        return std::find_if(flushes.begin(), flushes.end(),
                            [&](const Flush &f) { return fs::path(f.name).filename() == name; });
    };
    ASSERT_EQ(std::count_if(flushes.begin(), flushes.end(),
                            [](const Flush &f) { return fs::path(f.name).filename() == "invio.dat"; }),
              1);
    // The note was on the disk while the catalogue still had its old size.
    const auto note = named("invio.dat.rollback");
    ASSERT_NE(note, flushes.end());
    EXPECT_LT(note, named("invio.dat"));
    EXPECT_EQ(note->catalogueSize, static_cast<off_t>(kOne.size()));
    EXPECT_EQ(readFile("invio.dat"), kOne + stored("A", {}) + stored("B", {}) + stored("C", {}) + stored("D", {}));
    EXPECT_FALSE(fs::exists("invio.dat.rollback"));
}

// ---- a writer killed part-way ----------------------------------------------

namespace {

// Runs a save in a child process that is killed part-way: when its files
// reach limit bytes (the signal a file-size limit sends, left to kill it),
// or as it is about to flush a file whose name dieBeforeFlushing accepts.
// Returns whether the child died by a signal.
bool killedPartWay(const std::function<void()> &save, rlim_t limit,
                   const std::function<bool(const std::string &)> &dieBeforeFlushing)
{
    const ChildEnd end = inLimitedChild(
        [&] {
            g_dieBeforeFlushing = dieBeforeFlushing;
            save();
            return 0;
        },
        limit, RLIMIT_FSIZE, AtFileSizeLimit::Killed);
    return end.signal != 0;
}

std::set<std::string> filesHere()
{
    std::set<std::string> names;
    for (const auto &entry : fs::directory_iterator("."))
        names.insert(entry.path().filename().string());
    return names;
}

struct KillCase {
    const char *name;
    int k;                   // the record the killed save writes (-1: an append of several)
    int limitPercent;        // how large its files may grow, against the catalogue's size; 0 for no limit
    const char *dieFlushing; // the file it dies about to flush: "invio.dat", ".new", or ""
};

void PrintTo(const KillCase &c, std::ostream *os)
{
    *os << c.name;
}

class KilledWriter : public ::testing::TestWithParam<KillCase> {};

} // namespace

// Whatever moment a writer dies at, the catalogue is the old one to the next
// writer, and nothing the dead one made is left beside it.
TEST_P(KilledWriter, TheNextWriterFindsTheCatalogueWholeAndTidiesUp)
{
    const KillCase &c = GetParam();
    ScratchDir dir;
    std::string before;
    for (int i = 0; i < 20; ++i)
        before += stored("Unit\xE0 " + std::to_string(i), Lines(3, std::string(200, 'n')));
    writeFile("invio.dat", before);
    writeFile("temp.tmp", "copia precedente");
    const std::string dying = c.dieFlushing;
    const Lines big(40, std::string(300, 'b'));
    const bool killed = killedPartWay(
        [&c, &big] {
            if (c.k == -1)
                appendAll(std::vector<unitfile::Unit>(10, unitFor("Grande", big)));
            else
                unitfile::writeRecord(c.k, "invio.dat", unitFor("Nuova", big));
        },
        c.limitPercent ? static_cast<rlim_t>(before.size()) * c.limitPercent / 100 : RLIM_INFINITY,
        [dying](const std::string &name) {
            return !dying.empty() && (name == dying || (dying == ".new" && name.ends_with(".new")));
        });
    ASSERT_TRUE(killed);
    // What the dead writer left: a catalogue cut part-way, or new files of its own.
    EXPECT_TRUE(readFile("invio.dat") != before || filesHere().size() > 2u);

    save(-1, "Dopo");
    EXPECT_EQ(readFile("invio.dat"), before + stored("Dopo", {"n"}));
    EXPECT_EQ(filesHere(), (std::set<std::string>{"invio.dat", "temp.tmp"}));
}

INSTANTIATE_TEST_SUITE_P(
    AtEveryMoment, KilledWriter,
    ::testing::Values(KillCase{"an_append_part_way_through_its_records", -1, 150, ""},
                      KillCase{"an_append_written_whole_but_not_yet_on_the_disk", -1, 0, "invio.dat"},
                      KillCase{"a_replace_with_its_new_file_part_written", 5, 50, ""},
                      KillCase{"a_replace_with_its_new_file_made_before_the_rename", 5, 0, ".new"}),
    [](const ::testing::TestParamInfo<KillCase> &info) { return std::string(info.param.name); });

TEST(KilledWriter, TheProgramReadingTheCatalogueUndoesADeadWritersAppend)
{
    ScratchDir dir;
    writeFile("invio.dat", kOne);
    ASSERT_TRUE(killedPartWay(
        [] {
            appendAll({unitFor("A"), unitFor("B")});
        },
        RLIM_INFINITY, [](const std::string &name) { return name == "invio.dat"; }));
    ASSERT_TRUE(fs::exists("invio.dat.rollback"));
    // While a writer holds the lock, the note may be its own: left alone.
    {
        const unitfile::CatalogueLock lock("invio.dat");
        std::thread([] { unitfile::recoverIfAbandoned("invio.dat"); }).join();
        EXPECT_NE(readFile("invio.dat"), kOne);
        EXPECT_TRUE(fs::exists("invio.dat.rollback"));
    }
    unitfile::recoverIfAbandoned("invio.dat");
    EXPECT_EQ(readFile("invio.dat"), kOne);
    EXPECT_EQ(filesHere(), std::set<std::string>{"invio.dat"});
}

// A note that does not describe the catalogue as it is now was not left by
// the last append to it: it goes, and the catalogue stays as it is.
TEST(KilledWriter, ANoteThatDoesNotFitTheCatalogueChangesNothing)
{
    ScratchDir dir;
    const std::string grown = kOne + stored("Due", {"b"});
    writeFile("invio.dat", kOne);
    ASSERT_TRUE(killedPartWay([] { appendAll({unitFor("A")}); }, RLIM_INFINITY,
                              [](const std::string &name) { return name == "invio.dat"; }));
    const std::string note = readFile("invio.dat.rollback");
    const std::string left = readFile("invio.dat");
    // The dead writer's file with a byte of the catalogue before it changed.
    std::string touched = left;
    touched[kOne.size() - 3] = 'x';
    struct Case {
        const char *name;
        std::function<void()> change;
        std::string noteText;
    };
    const Case cases[] = {
        {"written over in place", [&] { writeFile("invio.dat", "x" + grown.substr(1)); }, note},
        {"its end written over in place", [&] { writeFile("invio.dat", touched); }, note},
        {"cut shorter than before", [&] { writeFile("invio.dat", kOne.substr(0, 10)); }, note},
        // Grown past the append's end by a writer that did not know of the note.
        {"grown past the append",
         [&] { writeFile("invio.dat", grown + stored("Tre", {"c"}) + stored("Quattro", {"d"})); }, note},
        {"a note cut short", [&] { writeFile("invio.dat", grown); }, note.substr(0, note.size() - 6)},
        {"not a note", [&] { writeFile("invio.dat", grown); }, "appunti"},
        // Last: the rows above change the file in place, and need its identity.
        {"replaced by a copy of itself",
         [&] {
             writeFile("nuovo", left);
             fs::rename("nuovo", "invio.dat");
         },
         note},
        {"replaced by another file",
         [&] {
             writeFile("nuovo", grown);
             fs::rename("nuovo", "invio.dat");
         },
         note},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        k.change();
        writeFile("invio.dat.rollback", k.noteText);
        const std::string now = readFile("invio.dat");
        unitfile::recoverIfAbandoned("invio.dat");
        EXPECT_EQ(readFile("invio.dat"), now);
        EXPECT_FALSE(fs::exists("invio.dat.rollback"));
    }
}

// Only files of the writer's own naming that no writer holds are removed.
TEST(KilledWriter, OnlyAbandonedFilesOfItsOwnNamingAreRemoved)
{
    ScratchDir dir;
    writeFile("invio.dat", kOne);
    const std::set<std::string> kept = {"invio.dat",
                                        "temp.tmp.0badc0de",
                                        "temp.tmp.0BADC0DE.new",
                                        "invio.dat.new",
                                        "invio.dat.1234567.new",
                                        "altro.dat.0badc0de.new",
                                        "invio.dat.0badc0dex.new"};
    for (const std::string &name : kept)
        if (name != "invio.dat")
            writeFile(name, "non nostro");
    writeFile("invio.dat.0badc0de.new", "abbandonato");
    writeFile("temp.tmp.12345678.new", "abbandonato");
    fs::create_directory("invio.dat.deadbeef.new");
    // One that a running writer holds.
    std::optional<unitfile::WorkFile> running;
    running.emplace("temp.tmp");
    const std::string held = fs::path(running->path()).filename().string();
    save(-1, "Dopo");
    std::set<std::string> expected = kept;
    expected.insert({"invio.dat.deadbeef.new", held});
    EXPECT_EQ(filesHere(), expected);
    running.reset();
    EXPECT_FALSE(fs::exists(held));
}
#endif

#ifdef __linux__
// ---- an append whose rollback note cannot be removed ------------------------

namespace {
// While set, removing a file of this name fails as on a failing disk.
std::string g_unremovable;
} // namespace

extern "C" int remove(const char *path)
{
    static const auto real = reinterpret_cast<int (*)(const char *)>(dlsym(RTLD_NEXT, "remove"));
    if (!g_unremovable.empty() && fs::path(path).filename() == g_unremovable) {
        errno = EIO;
        return -1;
    }
    return real(path);
}

// The note left in place would undo the append at the next writer, after
// it was reported as done: the append is undone at once, and reported failed.
TEST(FailurePartWay, AnAppendWhoseNoteStaysIsUndoneAndReported)
{
    ScratchDir dir;
    writeFile("invio.dat", kOne);
    g_unremovable = "invio.dat.rollback";
    try {
        save(-1, "Due");
        ADD_FAILURE() << "the append was reported as done";
    } catch (const unitfile::IoError &e) {
        EXPECT_EQ(e.code(), unitfile::kDeviceFault);
    }
    g_unremovable.clear();
    EXPECT_EQ(readFile("invio.dat"), kOne);
}
#endif

#ifdef __linux__
// ---- the lock and a file renamed over the catalogue -------------------------

namespace {
// Runs once, just before the next flock of the test binary: another writer
// renaming its new file over the catalogue at that very moment.
std::function<void()> g_beforeNextLock;
// The errors the next flocks fail with, first first, as the file system says them.
std::vector<int> g_lockErrors;
} // namespace

extern "C" int flock(int fd, int operation)
{
    static const auto real = reinterpret_cast<int (*)(int, int)>(dlsym(RTLD_NEXT, "flock"));
    if (g_beforeNextLock) {
        const std::function<void()> before = std::move(g_beforeNextLock);
        g_beforeNextLock = nullptr;
        before();
    }
    if (!g_lockErrors.empty()) {
        errno = g_lockErrors.front();
        g_lockErrors.erase(g_lockErrors.begin());
        return -1;
    }
    return real(fd, operation);
}

// A lock interrupted by a signal is tried again; a file system without locks
// lets the save go on unlocked, as writers cannot take turns there; any other
// failure of the lock refuses the save and leaves the file as it was.
TEST(Lock, WhatTheFileSystemSaysOfTheLockDecidesTheSave)
{
    const struct {
        const char *name;
        std::vector<int> errors;
        int code; // of the IoError; 0 when the save is done
    } cases[] = {
        {"interrupted", {EINTR, EINTR}, 0},
        {"busy a moment", {EWOULDBLOCK}, 0},
        {"no locks there (ENOLCK)", {ENOLCK}, 0},
        {"no locks there (EOPNOTSUPP)", {EOPNOTSUPP}, 0},
        {"a device fault", {EIO}, unitfile::kDeviceFault},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        writeFile("invio.dat", kOne);
        g_lockErrors = c.errors;
        try {
            save(-1, "Due");
            EXPECT_EQ(c.code, 0) << "saved";
            EXPECT_EQ(readFile("invio.dat"), kOne + stored("Due", {"n"}));
        } catch (const unitfile::IoError &e) {
            EXPECT_EQ(e.code(), c.code);
            EXPECT_EQ(readFile("invio.dat"), kOne);
        }
        EXPECT_TRUE(g_lockErrors.empty());
        g_lockErrors.clear();
    }
}

TEST(Lock, AFileRenamedOverTheCatalogueWhileLockingIsTheOneLocked)
{
    ScratchDir dir;
    writeFile("invio.dat", kOne);
    g_beforeNextLock = [] {
        writeFile("invio.dat.altra", kOne + stored("Altro", {}));
        fs::rename("invio.dat.altra", "invio.dat");
    };
    const unitfile::CatalogueLock lock("invio.dat");
    // The file under the name now is the one held: another writer must wait.
    const int other = ::open("invio.dat", O_RDWR);
    ASSERT_GE(other, 0);
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);
}

// Another writer clearing a dead writer's files may remove a work file just
// made, before its maker locks it: the maker notices and makes another, so
// it never writes into a file no longer in the folder.
TEST(Lock, AWorkFileRemovedBeforeItIsLockedIsMadeAgain)
{
    ScratchDir dir;
    writeFile("invio.dat", kOne);
    g_beforeNextLock = [] {
        for (const fs::directory_entry &entry : fs::directory_iterator("."))
            if (unitfile::isWorkFileOf(entry.path().filename().string(), "invio.dat"))
                fs::remove(entry.path());
    };
    const unitfile::WorkFile fresh("invio.dat");
    EXPECT_FALSE(g_beforeNextLock);
    EXPECT_TRUE(fs::exists(fresh.path()));
    // And it is held: a writer clearing abandoned files leaves it.
    unitfile::recoverIfAbandoned("invio.dat");
    EXPECT_TRUE(fs::exists(fresh.path()));
}

// ---- a record read at its offset while the file is replaced -----------------

namespace {
// Runs once, as the next file of that name is opened: another copy renames
// its new catalogue over the name at that very moment.
std::string g_openedName;
std::function<void()> g_beforeOpening;
} // namespace

extern "C" int open(const char *path, int flags, ...)
{
    static const auto real = reinterpret_cast<int (*)(const char *, int, ...)>(dlsym(RTLD_NEXT, "open"));
    mode_t mode = 0;
    if (flags & O_CREAT) {
        va_list rest;
        va_start(rest, flags);
        mode = static_cast<mode_t>(va_arg(rest, int));
        va_end(rest);
    }
    if (g_beforeOpening && fs::path(path).filename() == g_openedName) {
        const std::function<void()> before = std::move(g_beforeOpening);
        g_beforeOpening = nullptr;
        before();
    }
    return real(path, flags, mode);
}

TEST(RecordAtOffset, AFileReplacedAsTheRecordIsReadIsNotTrusted)
{
    ScratchDir dir;
    writeFile("invio.dat", stored("Uno", {"a"}) + stored("Due", {"b"}));
    const unitfile::FileIdentity scanned = *unitfile::identityOf("invio.dat");
    unitfile::LineReader reader("invio.dat");
    unitfile::TitleIndex index;
    index.read(reader);
    reader.close();
    const std::vector<long long> &starts = index.recordStarts();
    ASSERT_EQ(starts.size(), 2u);
    // The same sizes, another second unit: its record starts where the old one did.
    g_openedName = "invio.dat";
    g_beforeOpening = [] {
        writeFile("invio.dat.altra", stored("Uno", {"a"}) + stored("Tre", {"c"}));
        fs::rename("invio.dat.altra", "invio.dat");
    };
    EXPECT_FALSE(unitfile::readRecordAt("invio.dat", scanned, starts[1]).has_value());
    EXPECT_FALSE(g_beforeOpening);
}
#endif

// ---- copying where the kernel cannot copy for us ----------------------------

#ifdef __linux__
namespace {
// The error the next copy_file_range fails with (0: none), as a file system
// that cannot copy between two files says it.
int g_copyRefusal = 0;
} // namespace

extern "C" ssize_t copy_file_range(int in, loff_t *inOffset, int out, loff_t *outOffset, size_t length,
                                   unsigned int flags)
{
    static const auto real = reinterpret_cast<ssize_t (*)(int, loff_t *, int, loff_t *, size_t, unsigned int)>(
        dlsym(RTLD_NEXT, "copy_file_range"));
    if (const int refusal = std::exchange(g_copyRefusal, 0)) {
        errno = refusal;
        return -1;
    }
    return real(in, inOffset, out, outOffset, length, flags);
}

// temp.tmp is then copied through memory, whole.
TEST(Replace, TheCopyIsMadeWhereTheKernelCannotCopy)
{
    for (const int refusal : {EXDEV, ENOSYS, EOPNOTSUPP, EINVAL}) {
        SCOPED_TRACE(refusal);
        ScratchDir dir;
        writeFile("invio.dat", kOne + stored("Due", {"b"}));
        g_copyRefusal = refusal;
        save(0, "Nuovo", {"x"});
        EXPECT_EQ(g_copyRefusal, 0);
        EXPECT_EQ(readFile("invio.dat"), stored("Nuovo", {"x"}) + stored("Due", {"b"}));
        EXPECT_EQ(readFile("temp.tmp"), readFile("invio.dat"));
    }
}
#endif
