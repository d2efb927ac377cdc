// udtool's command line and messages: what it takes, what it refuses, and
// messages that name the file and what happened to it.
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

TEST(Usage, HelpAndBadArguments)
{
    ScratchDir dir;
    const ToolRun help = run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("uso: udtool"), std::string::npos);
    EXPECT_EQ(run("").status, 2);
    EXPECT_EQ(run("frobnicate").status, 2);
    EXPECT_EQ(run("replace x unit.json").status, 2);
    EXPECT_EQ(run("html").status, 2);

    // A command refuses an option it does not take, rather than working on
    // another file than the one named.
    writeFile("invio.dat", seed("sample-catalogue.dat"));
    // A fixture in which check finds a problem: had check obeyed the option, its status would be
    // 1, not 2.
    writeFile("other.dat", seed("bad-option.dat"));
    for (const char *call : {"check --file other.dat", "list --out x", "export --format csv --file other.dat",
                             "add --bom unit.json", "html --out x --format csv"}) {
        const ToolRun r = run(call);
        EXPECT_EQ(r.status, 2) << call;
        EXPECT_TRUE(r.out.empty()) << call;
    }
    // Only the last call's message is left to read, since each run empties udtool.err.
    EXPECT_NE(readFile("udtool.err").find("non accetta l'opzione"), std::string::npos);
}

// ---- messages name the right thing ----------------------------------------

// ---- paths -----------------------------------------------------------------

// Folder and file names on the command line are UTF-8 on every system, and
// reach the files they name.
TEST(Paths, ACatalogueInAFolderWithAnAccentedName)
{
    ScratchDir dir;
    const std::string folder = "Unit\xC3\xA0 \xE2\x82\xAC";
    // Text of char8_t is taken as UTF-8 on every system; plain char would go through the local
    // code page on Windows.
    const fs::path where(std::u8string(folder.begin(), folder.end()));
    fs::create_directory(where);
    fs::copy_file(fs::path(EXAMPLES_DIR) / "invio.dat", where / "invio.dat");
    // The folder's name holds a space, so the shell needs the quotes.
    const std::string file = "\"" + folder + "/invio.dat\"";

    const ToolRun listed = run("list " + file);
    ASSERT_EQ(listed.status, 0) << readFile("udtool.err");
    EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 9);
    writeFile("unit.json", firstUnit(run("export --format json " + file).out));
    EXPECT_EQ(run("add --file " + file + " unit.json").status, 0) << readFile("udtool.err");
    EXPECT_EQ(run("replace 1 --file " + file + " unit.json").status, 0) << readFile("udtool.err");
    const std::string titles = run("list " + file).out;
    // Nine units and the one added, the last being number 9; replace leaves the count at ten.
    EXPECT_EQ(std::count(titles.begin(), titles.end(), '\n'), 10);
    // The first unit, stored again as unit 1 and as the last one.
    const std::string first = titles.substr(titles.find('\t'), titles.find('\n') - titles.find('\t') + 1);
    // first runs from the tab to the line end, so "\n1" followed by it matches unit 1 and not a
    // unit 10 or 11.
    EXPECT_NE(titles.find("\n1" + first), std::string::npos) << titles;
    EXPECT_NE(titles.find("\n9" + first), std::string::npos) << titles;
    // Shows that temp.tmp is made beside the catalogue named by --file.
    EXPECT_TRUE(fs::exists(where / "temp.tmp"));
    EXPECT_EQ(run("html --out \"" + folder + "/web\" " + file).status, 0) << readFile("udtool.err");
    EXPECT_TRUE(fs::exists(where / "web" / "index.html"));
}

TEST(Messages, ACatalogueThatIsAFolderIsSaidToBeOne)
{
    ScratchDir dir;
    // Exported from the sample by its path, as invio.dat in this folder is about to be a folder
    // itself.
    writeFile("unit.json",
              firstUnit(run("export --format json " + (fs::path(EXAMPLES_DIR) / "invio.dat").string()).out));
    for (const char *name : {"invio.dat", "INVIO.DAT"}) {
        fs::create_directory(name);
        for (const char *call : {"add unit.json", "replace 0 unit.json", "check", "list", "export --format json"}) {
            EXPECT_EQ(run(call).status, 2) << call;
            const std::string said = readFile("udtool.err");
            EXPECT_NE(said.find(std::string("udtool: ") + name + ": non è un file regolare ma è una cartella"),
                      std::string::npos)
                << call << ": " << said;
        }
        // Must go before the next name is tried. remove throws on a folder that is not empty, so
        // it also shows that nothing was written inside.
        fs::remove(name);
    }
    EXPECT_EQ(run("check").status, 2);
    EXPECT_EQ(readFile("udtool.err"), "udtool: invio.dat: non esiste (File not found)\n");
    // Neither the units file nor the catalogue exists here, and the message names the units file.
    EXPECT_EQ(run("add nessuno.json").status, 2);
    EXPECT_EQ(readFile("udtool.err"), "udtool: nessuno.json: lettura non riuscita: non esiste (File not found)\n");
}

// A refused save says what really happened, naming the file it concerns,
// and leaves the catalogue as it was.
TEST(Messages, ARefusedSaveNamesWhatHappened)
{
    ScratchDir dir;
    const std::string catalogue = sample();
    writeFile("invio.dat", catalogue);
    writeFile("unit.json", firstUnit(run("export --format json").out));
    struct Case {
        const char *name;
        // Puts the obstacle in place, after the catalogue and the unit have been written.
        std::function<void()> arrange;
        const char *call;
        const char *said;
    };
    // The permission cases need a user whom permission bits bind, which root is not.
    const Case cases[] = {
        {"temp.tmp is a folder", [] { fs::create_directory("temp.tmp"); }, "replace 1 unit.json",
         "udtool: temp.tmp: non è un file regolare ma è una cartella (File access denied)"},
#ifndef _WIN32
        {"temp.tmp is read-only",
         [] {
             writeFile("temp.tmp", "copia");
             fs::permissions("temp.tmp", fs::perms::owner_read | fs::perms::group_read);
         },
         "replace 1 unit.json", "udtool: temp.tmp: accesso negato (File access denied)"},
#endif
        {"the catalogue is read-only",
         [] { fs::permissions("invio.dat", fs::perms::owner_write, fs::perm_options::remove); }, "add unit.json",
         "udtool: invio.dat: accesso negato (File access denied)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        EXPECT_EQ(run(c.call).status, 2);
        EXPECT_EQ(readFile("udtool.err"), std::string(c.said) + "\n");
        EXPECT_EQ(readFile("invio.dat"), catalogue);
        // Calls given an error_code do not throw, which matters when temp.tmp does not exist. The
        // catalogue must become writable again for later cases and for clearing the folder.
        std::error_code ec;
        fs::permissions("invio.dat", fs::perms::owner_all, fs::perm_options::add, ec);
        fs::permissions("temp.tmp", fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all("temp.tmp");
    }
}

#ifdef __linux__
// A disk mounted read-only refuses every write; the message says so rather
// than "access denied". Needs a mount namespace of its own (root, or user
// namespaces), else it is skipped.
TEST(Messages, AReadOnlyDiskIsSaidToBeOne)
{
    ScratchDir dir;
    writeFile("unit.json",
              firstUnit(run("export --format json " + (fs::path(EXAMPLES_DIR) / "invio.dat").string()).out));
    fs::create_directory("disco");
    const std::string inside = "mount -t tmpfs tmpfs disco && cp " + std::string(EXAMPLES_DIR) +
                               "/invio.dat disco/ && mount -o remount,ro disco && ";
    // The tool's status is printed and the file's checksum taken inside the namespace, where the
    // mount can be seen; the semicolons let both run after a failure.
    const auto script = [&](const std::string &call) {
        return "unshare --mount --map-root-user sh -c '" + inside + kTool + " " + call +
               "; echo \"status $?\"; md5sum < disco/invio.dat'";
    };
    const ToolRun probe =
        runLimited("unshare --mount --map-root-user sh -c 'mount -t tmpfs tmpfs disco'", RLIM_INFINITY);
    if (probe.status != 0)
        GTEST_SKIP() << "no mount namespace here: " << probe.out;
    // Reading standard input, md5sum prints no path, so this line can be compared with the one
    // taken on the mounted copy.
    const std::string untouched =
        runLimited("md5sum < " + std::string(EXAMPLES_DIR) + "/invio.dat 1>&2", RLIM_INFINITY).out;
    for (const char *call : {"add --file disco/invio.dat unit.json", "replace 1 --file disco/invio.dat unit.json"}) {
        SCOPED_TRACE(call);
        const ToolRun r = runLimited(script(call) + " 1>&2", RLIM_INFINITY);
        EXPECT_NE(r.out.find("udtool: disco/invio.dat: il disco o la cartella sono di sola lettura"), std::string::npos)
            << r.out;
        // The checksum straight after the status ties the refusal to unchanged bytes in one
        // search.
        EXPECT_NE(r.out.find("status 2\n" + untouched), std::string::npos) << r.out;
    }
}
#endif

TEST(Usage, AUnitNumberIsPlainDigits)
{
    ScratchDir dir;
    const std::string catalogue = sample();
    writeFile("invio.dat", catalogue);
    writeFile("unit.json", firstUnit(run("export --format json").out));
    // The shell strips the outer quotes, so the first is a space and a 1, and the last but one an
    // empty argument. A leading sign, a leading zero, a trailing letter and a number of eleven
    // digits are refused alike.
    for (const char *number : {"\" 1\"", "+1", "-0", "01", "1x", "\"\"", "99999999999"}) {
        EXPECT_EQ(run(std::string("replace ") + number + " unit.json").status, 2) << number;
        EXPECT_NE(readFile("udtool.err").find("non è un numero di unità"), std::string::npos) << number;
        EXPECT_EQ(readFile("invio.dat"), catalogue) << number;
    }
    // The same file is taken under a plain 0, so the refusals above were about the number.
    EXPECT_EQ(run("replace 0 unit.json").status, 0) << readFile("udtool.err");
}
