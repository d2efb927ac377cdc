// A catalogue shared by several writers and kept on odd files: writers take
// turns, a failure leaves every file as it was, and whatever is not a plain
// regular file is refused without waiting.
#include "cataloguelock.h"
#include "errors.h"
#include "recordreader.h"
#include "recordwriter.h"
#include "scratchdir.h"
#include "titleindex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <set>

#ifdef _WIN32
#include <memory>
#include <thread>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {

// The narrative is made from the title, so a test that reads a unit back can tell from its title
// alone which narrative has to lie beside it: "W0-3" goes with "narrazione di W0-3".
unitfile::Unit unitFor(const std::string &title)
{
    unitfile::Unit unit;
    unit.fields = sampleFields(title);
    unit.narrative = {"narrazione di " + title};
    return unit;
}

// A writer kept waiting past its patience (a loaded machine, a slow disk)
// is refused with nothing written, and saves again, as a user would.
void saveUntilStored(int k, const unitfile::Unit &unit)
{
    // There is no limit on the tries, but only a Busy refusal leads to another one. A refusal for
    // any other reason is thrown on, and in a spawned writer it ends as status 100, which the
    // waiting test sees as a failure.
    for (;;) {
        try {
            unitfile::writeRecord(k, "invio.dat", unit);
            return;
        } catch (const unitfile::SaveRefused &refused) {
            if (refused.reason() != unitfile::SaveRefused::Reason::Busy)
                throw;
        }
    }
}

// Unit 0 is "Uno" and unit 1 is "Due". Tests compare the whole file with these bytes to show that
// a refused save changed nothing.
const std::string kTwo = recordBytes(sampleFields("Uno"), {"a"}) + recordBytes(sampleFields("Due"), {"b"});

#ifdef _WIN32
// No fork there: writers are threads, each opening the catalogue on its own,
// and the byte-range locks keep them apart as they keep processes apart.
struct Writer {
    std::thread thread;
    // Stays -1 until the body has ended. The thread holds its own share of it, and it is read only
    // after the join.
    std::shared_ptr<int> status = std::make_shared<int>(-1);
};
using Child = std::shared_ptr<Writer>;

template <typename Body>
Child spawn(Body body)
{
    auto child = std::make_shared<Writer>();
    // An exception that left the thread's function would end the whole test program, so it becomes
    // status 100, as in a child process.
    child->thread = std::thread([body, status = child->status] {
        try {
            *status = body();
        } catch (...) {
            *status = 100;
        }
    });
    return child;
}

int waitFor(const Child &child)
{
    child->thread.join();
    return *child->status;
}
#else
using Child = pid_t;

// Runs body in a child process; returns its exit status (-1 when killed).
template <typename Body>
Child spawn(Body body)
{
    // The child works on a copy of the memory, so nothing it sets is seen by the test. Its exit
    // status, or the signal that killed it, is all that waitFor learns.
    const pid_t child = fork();
    if (child == 0) {
        int status = 0;
        try {
            status = body();
        } catch (...) {
            status = 100;
        }
        // _exit runs no destructors and flushes no stdio buffers, so the child neither destroys
        // its copy of the caller's ScratchDir nor prints output the parent had buffered a second
        // time.
        _exit(status);
    }
    return child;
}

int waitFor(Child child)
{
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif

// Gives 0 when the action throws nothing, so a save that wrongly goes through shows up as 0
// against the expected code. An exception of an unrelated type is not caught and fails the test.
int codeOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const unitfile::IoError &e) {
        return e.code();
    }
    return 0;
}

// Looks through the current folder and its subfolders, as the target of a linked catalogue may lie
// in one. Needs a ScratchDir in place first.
bool leftovers()
{
    for (const auto &entry : fs::recursive_directory_iterator(".")) {
        if (entry.path().extension() == ".new")
            return true;
    }
    return false;
}

} // namespace

// ---- writers taking turns --------------------------------------------------

TEST(Sharing, ManyWritersAtOnceLoseNothing)
{
    ScratchDir dir;
    writeFile("invio.dat", kTwo);
    // The appenders add 8 * 6 = 48 units to the two of kTwo, which makes 50. The replacers save
    // unit 1 over and over and add none; its index holds because appended units come after it.
    constexpr int kAppenders = 8;
    constexpr int kReplacers = 3;
    constexpr int kEach = 6;
    std::vector<Child> children;
    for (int w = 0; w < kAppenders; ++w) {
        // w is captured by value, since the loop changes it while the writers already run.
        children.push_back(spawn([w] {
            for (int i = 0; i < kEach; ++i)
                saveUntilStored(-1, unitFor("W" + std::to_string(w) + "-" + std::to_string(i)));
            return 0;
        }));
    }
    for (int w = 0; w < kReplacers; ++w) {
        children.push_back(spawn([w] {
            for (int i = 0; i < kEach; ++i)
                saveUntilStored(1, unitFor("R" + std::to_string(w)));
            return 0;
        }));
    }
    for (const Child &child : children)
        EXPECT_EQ(waitFor(child), 0);

    Lines titles;
    unitfile::readTitles("invio.dat", titles);
    // An ASSERT, because the lines below index into titles and would read past the end of a
    // shorter list.
    ASSERT_EQ(titles.size(), 2u + kAppenders * kEach);
    EXPECT_EQ(titles[0], "Uno");
    // Which replacer saved last is left to chance, so only the letter they share is compared.
    EXPECT_EQ(titles[1].substr(0, 1), "R");
    // A set drops duplicates, so 48 different titles show that no append was lost and made up for
    // by another stored twice.
    const std::set<std::string> unique(titles.begin() + 2, titles.end());
    EXPECT_EQ(unique.size(), static_cast<std::size_t>(kAppenders * kEach));
    for (int k = 0; k < static_cast<int>(titles.size()); ++k) {
        const unitfile::RecordRead r = unitfile::readRecord("invio.dat", k);
        EXPECT_EQ(r.status, unitfile::RecordRead::Status::Found) << k;
        // Unit 0 is never replaced and keeps the narrative "a" of kTwo, which does not follow from
        // its title.
        if (k > 0) {
            EXPECT_EQ(r.unit.narrative, Lines{"narrazione di " + titles[static_cast<std::size_t>(k)]}) << k;
        }
    }
    EXPECT_FALSE(leftovers());
}

TEST(Sharing, AWriterKilledWhileHoldingTheLockLeavesNoLock)
{
#ifdef _WIN32
    GTEST_SKIP() << "a process is killed with a signal";
#else
    ScratchDir dir;
    writeFile("invio.dat", kTwo);
    // SIGKILL cannot be caught, so the lock's destructor never runs and the return is never
    // reached. waitFor then reports -1.
    const pid_t holder = spawn([] {
        const unitfile::CatalogueLock lock("invio.dat");
        raise(SIGKILL);
        return 0;
    });
    EXPECT_EQ(waitFor(holder), -1);
    unitfile::writeRecord(-1, "invio.dat", unitFor("Dopo"));
    EXPECT_EQ(readFile("invio.dat"), kTwo + recordBytes(sampleFields("Dopo"), {"narrazione di Dopo"}));
#endif
}

TEST(Sharing, AWriterKeptWaitingGivesUpAndChangesNothing)
{
#ifdef _WIN32
    GTEST_SKIP() << "the lock holder is a forked process stopped by a signal";
#else
    ScratchDir dir;
    writeFile("invio.dat", kTwo);
    // The pipe is made before the fork so that both processes have it. The child writes its byte
    // once it holds the lock, and the read below waits for that byte, so both saves surely meet a
    // held lock.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = spawn([&ready] {
        const unitfile::CatalogueLock lock("invio.dat");
        (void)!write(ready[1], "x", 1);
        pause();
        return 0;
    });
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    // -1 appends and 0 replaces the first unit; each has to give up on the lock by itself.
    for (int k : {-1, 0}) {
        try {
            unitfile::writeRecord(k, "invio.dat", unitFor("Attesa"));
            ADD_FAILURE() << "the save went through a held lock";
        } catch (const unitfile::SaveRefused &e) {
            EXPECT_EQ(e.reason(), unitfile::SaveRefused::Reason::Busy);
        }
    }
    kill(holder, SIGKILL);
    waitFor(holder);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(readFile("invio.dat"), kTwo);
    EXPECT_FALSE(fs::exists("temp.tmp"));
#endif
}

TEST(Sharing, AReplaceOfARecordChangedSinceItWasLoadedIsRefused)
{
    ScratchDir dir;
    writeFile("invio.dat", kTwo);
    // The unit as it was before the other save. That save keeps the title "Due" and turns the
    // narrative "b" into "narrazione di Due", so a comparison of titles alone would miss the
    // change.
    const unitfile::Unit loaded = unitfile::readRecord("invio.dat", 1).unit;
    // Another copy saves unit 1 meanwhile.
    unitfile::writeRecord(1, "invio.dat", unitFor("Due"));
    const std::string after = readFile("invio.dat");
    try {
        unitfile::writeRecord(1, "invio.dat", unitFor("Mia"), {}, &loaded);
        FAIL();
    } catch (const unitfile::SaveRefused &e) {
        EXPECT_EQ(e.reason(), unitfile::SaveRefused::Reason::RecordChanged);
    }
    EXPECT_EQ(readFile("invio.dat"), after);
    const unitfile::Unit now = unitfile::readRecord("invio.dat", 1).unit;
    // The same save goes through once it is given the unit as the file now holds it.
    unitfile::writeRecord(1, "invio.dat", unitFor("Mia"), {}, &now);
    EXPECT_EQ(unitfile::readRecord("invio.dat", 1).unit.field(1), "Mia");
}

// ---- the files a catalogue may be ------------------------------------------

TEST(Sharing, ALinkedCatalogueIsWrittenThroughToItsTarget)
{
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need privileges there";
#else
    ScratchDir dir;
    fs::create_directory("comune");
    writeFile("comune/catalogo.dat", kTwo);
    fs::create_symlink("comune/catalogo.dat", "invio.dat");
    // A replace that put a new file under the name "invio.dat" would leave a plain file where the
    // link was, and the target unchanged. The append follows to cover the other way of saving.
    unitfile::writeRecord(0, "invio.dat", unitFor("Sostituita"));
    unitfile::writeRecord(-1, "invio.dat", unitFor("Aggiunta"));
    EXPECT_TRUE(fs::is_symlink("invio.dat"));
    Lines titles;
    unitfile::readTitles("comune/catalogo.dat", titles);
    EXPECT_EQ(titles, (Lines{"Sostituita", "Due", "Aggiunta"}));
    EXPECT_TRUE(fs::exists("temp.tmp")) << "the scratch copy lies where the program runs";
    EXPECT_FALSE(leftovers());
#endif
}

TEST(Sharing, AReplaceKeepsPermissionsAndGroup)
{
#ifdef _WIN32
    GTEST_SKIP() << "permission bits, owner and group are POSIX";
#else
    ScratchDir dir;
    writeFile("invio.dat", kTwo);
    ASSERT_EQ(chmod("invio.dat", 02660), 0);
    // Only root may give a file to another owner, so owner and group are set and compared only
    // then.
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown("invio.dat", 4321, 1234), 0);
    }
    unitfile::writeRecord(0, "invio.dat", unitFor("Nuova"));
    struct stat st {};
    ASSERT_EQ(stat("invio.dat", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 02660u);
    if (root) {
        EXPECT_EQ(st.st_uid, 4321u);
        EXPECT_EQ(st.st_gid, 1234u);
    }
#endif
}

TEST(Sharing, AReadOnlyCatalogueOrScratchFileIsRefusedUntouched)
{
    ScratchDir dir;
    writeFile("invio.dat", kTwo);
    fs::permissions("invio.dat", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(codeOf([] { unitfile::writeRecord(-1, "invio.dat", unitFor("X")); }), 5);
    EXPECT_EQ(codeOf([] { unitfile::writeRecord(0, "invio.dat", unitFor("X")); }), 5);
    EXPECT_EQ(readFile("invio.dat"), kTwo);
    EXPECT_FALSE(fs::exists("temp.tmp"));

    // With the catalogue writable again, the next refusal can come only from the read-only scratch
    // file.
    fs::permissions("invio.dat", fs::perms::owner_write, fs::perm_options::add);
    writeFile("temp.tmp", "old scratch");
    fs::permissions("temp.tmp", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(codeOf([] { unitfile::writeRecord(0, "invio.dat", unitFor("X")); }), 5);
    EXPECT_EQ(readFile("invio.dat"), kTwo);
    EXPECT_EQ(readFile("temp.tmp"), "old scratch");
    EXPECT_FALSE(leftovers());
}

TEST(Sharing, AScratchFileThatCannotBeWrittenLeavesTheCatalogueAsItWas)
{
    ScratchDir dir;
    writeFile("invio.dat", kTwo);
    // A folder of that name cannot be opened for writing, whatever its permissions.
    fs::create_directory("temp.tmp");
    EXPECT_NE(codeOf([] { unitfile::writeRecord(0, "invio.dat", unitFor("X")); }), 0);
    EXPECT_EQ(readFile("invio.dat"), kTwo);
    EXPECT_TRUE(fs::is_directory("temp.tmp"));
    EXPECT_FALSE(leftovers());
}

TEST(Sharing, WhatIsNotARegularFileIsRefusedWithoutWaiting)
{
#ifdef _WIN32
    GTEST_SKIP() << "FIFOs are POSIX";
#else
    ScratchDir dir;
    ASSERT_EQ(mkfifo("invio.dat", 0644), 0);
    // A read or write that waited on the FIFO would be ended by this alarm.
    alarm(20);
    EXPECT_EQ(codeOf([] {
                  Lines t;
                  unitfile::readTitles("invio.dat", t);
              }),
              5);
    EXPECT_EQ(codeOf([] { unitfile::readRecord("invio.dat", 0); }), 5);
    EXPECT_EQ(codeOf([] { unitfile::writeRecord(-1, "invio.dat", unitFor("X")); }), 5);
    EXPECT_EQ(codeOf([] { unitfile::writeRecord(0, "invio.dat", unitFor("X")); }), 5);
    fs::remove("invio.dat");
    fs::create_directory("invio.dat");
    // Unlike a FIFO, a folder does not make an open wait, and POSIX lets it be opened for reading,
    // so it is tried separately.
    EXPECT_EQ(codeOf([] {
                  Lines t;
                  unitfile::readTitles("invio.dat", t);
              }),
              5);
    EXPECT_EQ(codeOf([] { unitfile::writeRecord(-1, "invio.dat", unitFor("X")); }), 5);
    // Cancels the alarm, which would otherwise kill the process during a later test.
    alarm(0);
    EXPECT_FALSE(fs::exists("temp.tmp"));
#endif
}
