// udtool end to end, on fixture files: what check reports, export and add
// restoring the same bytes, refusals that leave the catalogue untouched, and
// the web catalogue as a browser shows it.
#include "scratchdir.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

struct ToolRun {
    // The exit status, or -1 for a command that could not be started or did not exit by itself.
    int status;
    // Standard output when filled by run, standard error when filled by runLimited, which puts
    // only that on its pipe.
    std::string out;
};

#ifdef _WIN32
// The command interpreter there takes the tool's path with backslashes, the
// command line as wide characters (from the UTF-8 the tests write), and its
// pipe is read as bytes, CR LF and all.
const std::string kTool = fs::path(UDTOOL).make_preferred().string();
FILE *startCommand(const std::string &command)
{
    const std::u8string utf8(command.begin(), command.end());
    return _wpopen(fs::path(utf8).c_str(), L"rb");
}
int finishCommand(FILE *pipe) { return _pclose(pipe); }
#else
const std::string kTool = UDTOOL;
FILE *startCommand(const std::string &command) { return popen(command.c_str(), "r"); }
// Waits for the shell to end and unpacks its wait status. Exit code 2 comes back as 2, not as the
// 512 that pclose returns on Linux; an end by signal gives -1.
int finishCommand(FILE *pipe)
{
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif

ToolRun run(const std::string &arguments)
{
    // The shell empties udtool.err as it opens it, so the file tells only of the latest run, and a
    // test that needs a message reads it before calling run again. Quotes in the arguments are
    // read by the shell too, which lets a caller pass names with spaces or an empty argument.
    const std::string command = kTool + " " + arguments + " 2>udtool.err";
    ToolRun result{-1, {}};
    FILE *pipe = startCommand(command);
    if (!pipe)
        return result;
    std::array<char, 4096> buffer;
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        result.out.append(buffer.data(), n);
    // Comes after the loop, since closing a pipe still being written would cut the tool's output
    // short and change its status.
    result.status = finishCommand(pipe);
    return result;
}

std::string seed(const std::string &name)
{
    return readFile((fs::path(SEEDS_DIR) / name).string());
}

std::string sample()
{
    return readFile((fs::path(EXAMPLES_DIR) / "invio.dat").string());
}

#ifndef _WIN32
// Runs a shell command line in a child whose files may not grow past limit
// bytes, as on a disk that fills up (or with another resource limited, such
// as its memory). What it says comes back through a pipe, which no such
// limit cuts short.
ToolRun runLimited(const std::string &line, rlim_t limit, int resource = RLIMIT_FSIZE)
{
    int said[2];
    if (pipe(said) != 0)
        return {-1, {}};
    const pid_t child = fork();
    if (child == 0) {
        close(said[0]);
        // Only standard error is joined to the pipe. A line whose standard output should be seen
        // too adds 1>&2, as the read-only disk test does.
        dup2(said[1], 2);
        // Soft and hard limit are set alike, so an ordinary child cannot raise its own again.
        // Limits pass through execl to the shell and to the commands the shell starts.
        const rlimit r{limit, limit};
        setrlimit(resource, &r);
        execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char *>(nullptr));
        // Reached only if execl fails. _exit leaves without running the test program's exit
        // handlers or flushing buffers copied by fork, which could print pending output twice.
        _exit(127);
    }
    // The parent's copy of the write end must go first: read reports the end only when no process
    // holds one, so the loop below would otherwise never finish.
    close(said[1]);
    ToolRun result{-1, {}};
    char buffer[4096];
    for (ssize_t n; (n = read(said[0], buffer, sizeof buffer)) > 0;)
        result.out.append(buffer, static_cast<std::size_t>(n));
    close(said[0]);
    int status = 0;
    // Waiting only after the pipe is drained matters, since a child with more to say than the pipe
    // holds would block in write while the parent blocked here.
    waitpid(child, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}
#endif

// The first unit of an export, as a JSON object of its own.
std::string firstUnit(const std::string &exported)
{
    const std::size_t from = exported.find('{');
    // Nested braces are indented in the export, so a line end followed at once by a brace marks
    // the unit's own close; adding 2 takes these two characters in and leaves the comma out.
    return exported.substr(from, exported.find("\n}", from) + 2 - from);
}

// The JSON with the value of one member (on a line of its own) changed.
std::string withValue(std::string json, const std::string &key, const std::string &value)
{
    const std::string member = "\"" + key + "\": ";
    const std::size_t at = json.find(member);
    if (at == std::string::npos)
        throw std::runtime_error("no member " + key);
    const std::size_t from = at + member.size();
    // The value runs to the end of its line, less a comma. From "titolo": "Uno", the text "Uno"
    // alone is replaced, so a caller passes JSON text with its own quotes, or even a value
    // followed by a further member.
    std::size_t to = json.find('\n', from);
    if (json[to - 1] == ',')
        --to;
    return json.replace(from, to - from, value);
}

// A catalogue of units titled "Unità 0", "Unità 1"..., each with the same
// narrative.
std::string catalogueOf(int units, const std::vector<std::string> &narrative = {"narrazione"})
{
    std::string bytes;
    // The title holds à as the single byte \xE0, and the space after it ends the hex escape. The
    // tool gives the letter back as UTF-8, which is how the tests look for it.
    for (int i = 0; i < units; ++i)
        bytes += recordBytes(sampleFields("Unit\xE0 " + std::to_string(i)), narrative);
    return bytes;
}

// Every file under a folder, by its path there, with its bytes.
std::map<std::string, std::string> filesUnder(const fs::path &folder)
{
    std::map<std::string, std::string> files;
    for (const auto &entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).generic_string()] = readFile(entry.path().string());
    }
    return files;
}

std::vector<std::string> entriesOf(const fs::path &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

struct CheckCase {
    const char *fixture;
    const char *reported;
};

// GoogleTest prints a parameter through PrintTo when it finds one in the type's namespace; without
// it a failure would show the bytes of the struct.
void PrintTo(const CheckCase &c, std::ostream *os) { *os << c.fixture; }

class Check : public ::testing::TestWithParam<CheckCase> {};

// Writes the fixture under the default name, runs check with no file argument, and wants status 1
// with the fragment somewhere in the output. Other problems may be reported too, since only one
// fragment is sought.
TEST_P(Check, ReportsWhatWouldSurpriseTheProgram)
{
    ScratchDir dir;
    writeFile("invio.dat", seed(GetParam().fixture));
    const ToolRun r = run("check");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(GetParam().reported), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, Check,
    ::testing::Values(CheckCase{"missing-terminator.dat", "manca la riga di fine"},
                      CheckCase{"title-is-marker.dat", "la riga del titolo è essa stessa un marcatore"},
                      CheckCase{"ctrl-z-in-the-middle.dat", "nasconde i 200 byte"},
                      CheckCase{"two-records.dat", "righe della narrazione sono fatte solo di § e spazi"},
                      CheckCase{"lf-only.dat", "contengono un LF senza CR"},
                      CheckCase{"lines-before-the-first-marker.dat", "2 righe prima della prima unità"},
                      CheckCase{"bad-option.dat", "vale «$1G», che non è un numero"},
                      CheckCase{"short-record.dat", "ha solo 2 dei 43 campi"}),
    [](const auto &info) {
        // missing-terminator.dat becomes missing_terminator_dat, because GoogleTest takes only
        // letters, digits and underscores in these names. The cast to unsigned char is needed as
        // isalnum is undefined for negative values.
        std::string name = info.param.fixture;
        for (char &c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// The instantiated suite is called Fixtures/Check, so this plain test can use the name Check
// without clashing.
TEST(Check, ASoundCatalogueAndAMissingOne)
{
    ScratchDir dir;
    writeFile("invio.dat", readFile((fs::path(EXAMPLES_DIR) / "invio.dat").string()));
    ToolRun r = run("check");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "nessun problema trovato\n");
    fs::remove("invio.dat");
    r = run("check");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(readFile("udtool.err").find("File not found"), std::string::npos);
}

TEST(List, TitlesNumberedAsTheProgramLoadsThem)
{
    ScratchDir dir;
    // Written in capitals and found by a list without a file name: the default name is matched in
    // this spelling too, also where the file system tells the two apart.
    writeFile("INVIO.DAT", seed("two-records.dat"));
    const ToolRun r = run("list");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "0\tUno\n1\tDue\n");
}

TEST(ExportAndAdd, RestoreEveryRecordByteForByte)
{
    ScratchDir dir;
    // Blank narrative lines, a terminator with spaces, odd bytes and a marker
    // with spaces round it must all come back.
    std::string odd = seed("two-records.dat");
    // Marker line of a further unit: ç as the byte \xE7, then a space, which must come back as
    // well.
    odd += "\xE7 \r\n";
    // p counts the 43 field lines from 1, so 23 and 25 to 30 are indexes 22 and 24 to 29 of the
    // vectors used elsewhere, where autoprodotto, lingua, processore, categoria and supporto lie.
    // They hold 0, the title holds odd bytes and a bare LF, the others x.
    for (int p = 1; p <= 43; ++p)
        odd += (p == 1 ? std::string("Strano \x80\x81\x01\n") : p == 23 || (p >= 25 && p <= 30) ? "0" : "x") + "\r\n";
    // After the fields come a blank line, an indented one, § between a space and a tab, and a bare
    // §. Trimming any of them on the way through JSON would show in the byte comparison.
    odd += "\r\n  rientro\r\n \xA7\t\r\n\xA7\r\n";
    for (const std::string &catalogue : {readFile((fs::path(EXAMPLES_DIR) / "invio.dat").string()), odd}) {
        writeFile("source.dat", catalogue);
        const ToolRun exported = run("export --format json source.dat");
        ASSERT_EQ(exported.status, 0);
        writeFile("units.json", exported.out);
        // Starting from an empty catalogue makes the file after add consist of the added units
        // alone, so it can be compared whole with the source.
        writeFile("invio.dat", "");
        const ToolRun added = run("add units.json");
        ASSERT_EQ(added.status, 0) << readFile("udtool.err");
        EXPECT_EQ(readFile("invio.dat"), catalogue);
    }
}

TEST(Export, CsvForSpreadsheets)
{
    ScratchDir dir;
    writeFile("invio.dat", seed("two-records.dat"));
    const ToolRun r = run("export --format csv --bom");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.out.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(r.out.find("Numero,Titolo unità,Codice della scuola"), std::string::npos);
    EXPECT_NE(r.out.find("Autoprodotto (testo)"), std::string::npos);
    EXPECT_NE(r.out.find("\r\n1,Due,"), std::string::npos);
    EXPECT_NE(r.out.find(",No,"), std::string::npos);
    EXPECT_NE(r.out.find(",true,false,"), std::string::npos);
    EXPECT_EQ(run("export --format xml").status, 2);
}

TEST(Export, CsvQuotesCellsWithCommasQuotesOrLineBreaks)
{
    ScratchDir dir;
    writeFile("invio.dat", recordBytes(sampleFields("Rosso, \"vivo\""), {"prima riga", "seconda riga"}));
    const ToolRun r = run("export --format csv");
    ASSERT_EQ(r.status, 0);
    // The one row after the header: its first cells and its last ones.
    const std::string row = r.out.substr(r.out.find("\r\n") + 2);
    // Quotes inside a cell are doubled and the cell is quoted as a whole: Rosso, "vivo" becomes
    // "Rosso, ""vivo""".
    const std::string start = "0,\"Rosso, \"\"vivo\"\"\",BOEE01200T,2003/04,";
    // Narrative lines are parted by a bare LF inside their cell, while a row ends in CR LF; that
    // is why the first CR LF in the output is the end of the header.
    const std::string end = ",\"prima riga\nseconda riga\",true\r\n";
    // Guards the subtraction below, which would wrap round to a huge position if the row were
    // shorter than its expected end.
    ASSERT_GE(row.size(), start.size() + end.size()) << row;
    EXPECT_EQ(row.substr(0, start.size()), start) << row;
    EXPECT_EQ(row.substr(row.size() - end.size()), end) << row;
}

struct RefusalCase {
    const char *name;
    const char *json; // one unit; "@" stands for the fields of a valid unit
    const char *said;
};

void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.name; }

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, LeavesTheCatalogueUntouched)
{
    ScratchDir dir;
    const std::string catalogue = seed("two-records.dat");
    writeFile("invio.dat", catalogue);
    // A valid unit, exported from the catalogue itself, then spoilt.
    const ToolRun exported = run("export --format json");
    const std::string unit = firstUnit(exported.out);
    std::string json = GetParam().json;
    // The whole unit, braces included, takes the place of the @. The case unknown_entry thus
    // becomes an array whose first unit is valid and whose second is not, and the unchanged
    // catalogue shows that add did not store the first.
    if (const auto at = json.find('@'); at != std::string::npos)
        json.replace(at, 1, unit);
    writeFile("unit.json", json);
    const ToolRun added = run("add unit.json");
    EXPECT_EQ(added.status, 2);
    EXPECT_NE(readFile("udtool.err").find(GetParam().said), std::string::npos) << readFile("udtool.err");
    EXPECT_EQ(readFile("invio.dat"), catalogue);
    EXPECT_EQ(run("replace 1 unit.json").status, 2);
    EXPECT_EQ(readFile("invio.dat"), catalogue);
}

INSTANTIATE_TEST_SUITE_P(
    Units, Refusal,
    ::testing::Values(
        RefusalCase{"damaged_json", "{\"campi\": ", "il JSON non è valido"},
        RefusalCase{"unknown_field", "{\"campi\": {\"Colore\": \"rosso\"}}", "campo sconosciuto «Colore»"},
        RefusalCase{"missing_field", "{\"campi\": {\"titolo\": \"x\"}}", "manca il campo «codice_scuola»"},
        RefusalCase{"unknown_entry", "[@, {\"extra\": 1}]", "voce sconosciuta «extra»"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Refusal, ValuesTheCatalogueCannotHold)
{
    ScratchDir dir;
    const std::string catalogue = seed("two-records.dat");
    writeFile("invio.dat", catalogue);
    const std::string unit = run("export --format json").out;
    const auto spoil = [&](const std::string &from, const std::string &to) {
        std::string json = unit;
        json.replace(json.find(from), from.size(), to);
        writeFile("unit.json", json);
        return run("add unit.json").status;
    };
    // Each change leaves valid JSON, so it is the value that is refused: a CR written as an
    // escape, a letter outside the catalogue's character set, an option past the last, a number
    // for a true or false, and a title of blanks.
    const std::pair<std::pair<std::string, std::string>, std::string> cases[] = {
        {{"\"Uno\"", "\"Due\\rrighe\""}, "ritorno a capo"},
        {{"\"Uno\"", "\"Ω\""}, "non può conservare"},
        {{"\"processore\": 2", "\"processore\": 7"}, "fuori dalle scelte"},
        {{"\"scheda_audio\": true", "\"scheda_audio\": 3"}, "tipo sbagliato"},
        {{"\"Uno\"", "\"   \""}, "è vuoto"},
    };
    for (const auto &[change, said] : cases) {
        EXPECT_EQ(spoil(change.first, change.second), 2) << said;
        EXPECT_NE(readFile("udtool.err").find(said), std::string::npos) << readFile("udtool.err");
        EXPECT_EQ(readFile("invio.dat"), catalogue);
    }
    EXPECT_EQ(run("replace 5 units-none.json").status, 2);
    EXPECT_EQ(readFile("invio.dat"), catalogue);
}

TEST(Replace, StoresOneUnitInPlace)
{
    ScratchDir dir;
    const std::string catalogue = seed("two-records.dat");
    writeFile("invio.dat", catalogue);
    std::string json = run("export --format json").out;
    // "\n}," is the close of a unit followed by another, so this works on an export of two or
    // more; 2 keeps the line end and the brace without the comma.
    json = json.substr(json.find("{"), json.find("\n},") - json.find("{") + 2);
    // 5 is the length of "Uno" with its quotes; seeking them too keeps a longer title that starts
    // alike from matching.
    json.replace(json.find("\"Uno\""), 5, "\"Primo\"");
    writeFile("unit.json", json);
    EXPECT_EQ(run("replace 1 unit.json").status, 0) << readFile("udtool.err");
    // Unit 0 keeps its title though the new unit was made from it, and unit 1 no longer says Due:
    // the number on the command line decides the place.
    EXPECT_EQ(run("list").out, "0\tUno\n1\tPrimo\n");
    EXPECT_EQ(run("replace 2 unit.json").status, 2);
    EXPECT_NE(readFile("udtool.err").find("l'unità 2 non è nel catalogo"), std::string::npos);
}

TEST(Html, AWebCatalogueThatWorksFromAFolder)
{
    ScratchDir dir;
    const std::string sample = (fs::path(EXAMPLES_DIR) / "invio.dat").string();
    ASSERT_EQ(run("html --out web " + sample).status, 0);
    const std::string index = readFile("web/index.html");
    EXPECT_EQ(index.rfind("<!DOCTYPE html>\n<html lang=\"it\">", 0), 0u);
    EXPECT_NE(index.find("<label for=\"cerca\">"), std::string::npos);
    EXPECT_EQ(index.find("http"), std::string::npos) << "no external resource";
    const std::string titles = run("list " + sample).out;
    int count = 0;
    // One turn for each tab, as list prints one between number and title; this relies on titles
    // without tabs. count follows the unit number and names the page to look for.
    for (std::size_t at = 0; (at = titles.find('\t', at)) != std::string::npos; ++count) {
        const std::string title = titles.substr(at + 1, titles.find('\n', at) - at - 1);
        at += 1;
        std::string shown = title;
        // Ends because the replacement holds no apostrophe of its own; L'albero would be looked
        // for as L&#39;albero.
        for (std::size_t q; (q = shown.find('\'')) != std::string::npos;)
            shown.replace(q, 1, "&#39;");
        EXPECT_NE(index.find(">" + shown + "</a>"), std::string::npos) << title;
        EXPECT_TRUE(fs::exists("web/unita/000/unita-" + std::to_string(count) + ".html"));
    }
    EXPECT_EQ(count, 9);
    EXPECT_NE(readFile("web/unita/000/unita-6.html").find("<h1>La cartina del mio quartiere</h1>"), std::string::npos);

    // In a browser: every title is listed, and the search finds a unit.
#ifdef _WIN32
    const char *browser = nullptr; // the build machine's browser is not started from Windows
#else
    const char *browser = fs::exists("/usr/bin/chromium") ? "/usr/bin/chromium" : nullptr;
#endif
    // Skipping returns from the test at this point; the file checks above have run by then and
    // their failures still count.
    if (!browser)
        GTEST_SKIP() << "chromium is not installed";
    // The profile goes into the scratch folder, apart from any user's own, and --dump-dom prints
    // the page as its scripts have made it, which the search needs.
    const std::string flags = " --headless --no-sandbox --disable-gpu --disable-quic --no-first-run"
                              " --disable-background-networking --disable-component-update --disable-sync"
                              " --user-data-dir=" + (dir.path() / "profile").string() + " --dump-dom ";
    // Opens the index from the disk with a query added and returns the resulting page. The single
    // quotes keep the shell from reading the ? as a pattern. A browser that cannot be started
    // gives an empty text, and the checks on it then fail.
    const auto dom = [&](const std::string &query) {
        const std::string command = std::string(browser) + flags + "'file://" + (dir.path() / "web/index.html").string() +
                                    query + "' 2>/dev/null";
        std::string out;
        FILE *pipe = popen(command.c_str(), "r");
        std::array<char, 4096> buffer;
        for (std::size_t n; pipe && (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
            out.append(buffer.data(), n);
        if (pipe)
            pclose(pipe);
        return out;
    };
    const std::string all = dom("");
    EXPECT_NE(all.find("9 unità su 9"), std::string::npos) << all.substr(0, 2000);
    // The title has quartiere in small letters, so the match shows that the search ignores case,
    // and that the query in the address is applied as the page opens.
    const std::string found = dom("?q=QUARTIERE");
    EXPECT_NE(found.find("1 unità su 9"), std::string::npos);
    EXPECT_NE(found.find("<a href=\"unita/000/unita-6.html\">La cartina del mio quartiere</a>"), std::string::npos);
    EXPECT_EQ(found.find("unita/000/unita-0.html"), std::string::npos) << "only the units found are listed";
}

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
    writeFile("other.dat", seed("bad-option.dat"));
    for (const char *call : {"check --file other.dat", "list --out x", "export --format csv --file other.dat",
                             "add --bom unit.json", "html --out x --format csv"}) {
        const ToolRun r = run(call);
        EXPECT_EQ(r.status, 2) << call;
        EXPECT_TRUE(r.out.empty()) << call;
    }
    EXPECT_NE(readFile("udtool.err").find("non accetta l'opzione"), std::string::npos);
}

// ---- a catalogue shared by many writers --------------------------------------

namespace {

// The first unit of an export of the catalogue, under another title.
[[maybe_unused]] std::string unitJsonTitled(const std::string &title)
{
    std::string json = run("export --format json").out;
    json = json.substr(json.find("{"), json.find("\n},") - json.find("{") + 2);
    const std::string key = "\"titolo\": \"";
    // Position just after the opening quote. The old title runs to the next quote, so it must hold
    // none escaped, and the new one is put in as it is, so it must need no escaping.
    const std::size_t from = json.find(key) + key.size();
    json.replace(from, json.find('"', from) - from, title);
    return json;
}

} // namespace

TEST(Sharing, AddsAndReplacesAtOnceAllArrive)
{
#ifdef _WIN32
    GTEST_SKIP() << "the writers are started at once from a POSIX shell";
#else
    ScratchDir dir;
    writeFile("invio.dat", readFile((fs::path(EXAMPLES_DIR) / "invio.dat").string()));
    // The files are made before any writer starts, since making one runs the tool on the catalogue
    // that the writers will change.
    for (int i = 0; i < 12; ++i)
        writeFile(std::string("u").append(std::to_string(i)).append(".json"), unitJsonTitled("Aggiunta " + std::to_string(i)));
    writeFile("r.json", unitJsonTitled("Sostituita"));
    std::string script = "(";
    // Twenty-four processes: twelve adds of different units and twelve replacements of unit 0 by
    // the same one, so the outcome is known whatever order they take, but for the order of the
    // added units.
    for (int i = 0; i < 12; ++i)
        script += std::string(UDTOOL) + " add u" + std::to_string(i) + ".json & " + UDTOOL + " replace 0 r.json & ";
    script += "wait) 2>err.txt";
    // A plain wait returns 0 whatever its jobs returned, so this shows just that the shell ran; a
    // writer's failure shows in err.txt or in the list.
    ASSERT_EQ(std::system(script.c_str()), 0);
    EXPECT_EQ(readFile("err.txt"), "");
    const ToolRun list = run("list");
    for (int i = 0; i < 12; ++i)
        EXPECT_NE(list.out.find("\tAggiunta " + std::to_string(i) + "\n"), std::string::npos) << i;
    // 13 is one digit, a tab, the ten letters of Sostituita and the line end.
    EXPECT_EQ(list.out.substr(0, 13), "0\tSostituita\n");
    // Replacements keep the count, so the nine sample units grow by the twelve added: 21 lines.
    EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 9 + 12);
    EXPECT_EQ(run("check").status, 0);
#endif
}

TEST(Sharing, AFileSizeLimitFailsTheWriteInsteadOfKillingTheTool)
{
#ifdef _WIN32
    GTEST_SKIP() << "this system has no per-process file-size limit";
#else
    ScratchDir dir;
    const std::string catalogue = seed("two-records.dat");
    writeFile("invio.dat", catalogue);
    writeFile("u.json", unitJsonTitled("Troppo"));
    // The limit must bind the tool and not the test, which goes on writing files; hence a child
    // that sets it on itself and then becomes the tool.
    const pid_t child = fork();
    if (child == 0) {
        // As a shell under prlimit starts it: the signal at its default.
        std::signal(SIGXFSZ, SIG_DFL);
        const rlim_t limit = catalogue.size() + 100;
        const rlimit r{limit, limit};
        setrlimit(RLIMIT_FSIZE, &r);
        // No shell stands in between, so waitpid below sees the tool's own end, by status or by
        // signal.
        execl(UDTOOL, UDTOOL, "add", "u.json", static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A write past the limit raises SIGXFSZ, whose default is to kill the process; a normal exit
    // shows that the tool met a write error instead.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(readFile("invio.dat"), catalogue);
#endif
}

// ---- honest exit statuses ----------------------------------------------------

struct OutputCase {
    const char *name;
    const char *arguments;
};

void PrintTo(const OutputCase &c, std::ostream *os) { *os << c.name; }

const OutputCase kOutputCases[] = {
    {"check", "check"},
    {"list", "list"},
    {"export_csv", "export --format csv"},
    {"export_json", "export --format json"},
    {"help", "--help"},
};

class Output : public ::testing::TestWithParam<OutputCase> {};

TEST_P(Output, AWriteThatFailsIsAFailure)
{
#ifdef _WIN32
    GTEST_SKIP() << "needs /dev/full and a per-process file-size limit";
#else
    ScratchDir dir;
    writeFile("invio.dat", sample());
    // A device that is always full, and a file on a disk that fills up
    // after 10 bytes: either way the output is cut, and the status says so.
    const std::string command = std::string(UDTOOL) + " " + GetParam().arguments;
    // /dev/full needs no limit, while the file takes 10 bytes. rlim_t{10} gives the second pair
    // the same type as the first, which the braced list needs to be looped over.
    for (const auto &[line, limit] : {std::pair{command + " >/dev/full", RLIM_INFINITY},
                                      std::pair{command + " >out.txt", rlim_t{10}}}) {
        const ToolRun r = runLimited(line, limit);
        EXPECT_EQ(r.status, 2) << line;
        EXPECT_NE(r.out.find("udtool: standard output: scrittura non riuscita: disco pieno"), std::string::npos)
            << line << "\n" << r.out;
    }
#endif
}

TEST_P(Output, AReaderThatGoesAwayEndsItQuietly)
{
#ifdef _WIN32
    GTEST_SKIP() << "a closed pipe is reported by SIGPIPE on POSIX systems only";
#else
    ScratchDir dir;
    writeFile("invio.dat", sample());
    // Whether the tool is started with SIGPIPE at its default or ignored,
    // as some parents leave it: status 141 (128 + SIGPIPE), as a shell
    // reports `cat` in the same place, and nothing said.
    for (const bool ignored : {false, true}) {
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        close(ends[0]); // the reader is gone before the first write
        const pid_t child = fork();
        if (child == 0) {
            // Ignored and default signals are kept across exec, while a handler is not, so the
            // tool starts with just this setting even through the shell.
            std::signal(SIGPIPE, ignored ? SIG_IGN : SIG_DFL);
            dup2(ends[1], 1);
            // exec replaces the shell with the tool. The status waitpid gives is then the tool's
            // own, and a death by SIGPIPE would show as a signal instead of being turned into 141
            // by the shell.
            const std::string line = std::string("exec ") + UDTOOL + " " + GetParam().arguments + " 2>udtool.err";
            execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
        close(ends[1]);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 141) << ignored;
        EXPECT_EQ(readFile("udtool.err"), "") << ignored;
    }
#endif
}

INSTANTIATE_TEST_SUITE_P(Commands, Output, ::testing::ValuesIn(kOutputCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Output, ListIntoHeadGivesTheFirstTitleAndNoComplaint)
{
#ifdef _WIN32
    GTEST_SKIP() << "needs bash and head";
#else
    ScratchDir dir;
    std::string big;
    // 4000 lines come to about 94,000 bytes, more than the 65,536 a Linux pipe holds by default,
    // so list cannot finish writing before head has taken its line and gone. A short list might
    // fit in the pipe whole and prove nothing.
    for (int i = 0; i < 4000; ++i)
        big += recordBytes(sampleFields("Unit\xE0 numero " + std::to_string(i)), {"n"});
    writeFile("invio.dat", big);
    // PIPESTATUS is a bash array with a status for each part of the last pipeline, the tool's
    // being number 0. The single quotes keep the outer shell from expanding it.
    const std::string line = std::string("bash -c 'set -o pipefail; ") + UDTOOL +
                             " list | head -1 >first.txt; echo ${PIPESTATUS[0]} >status.txt' 2>udtool.err";
    ASSERT_EQ(std::system(line.c_str()), 0);
    EXPECT_EQ(readFile("first.txt"), "0\tUnità numero 0\n");
    EXPECT_EQ(readFile("status.txt"), "141\n");
    EXPECT_EQ(readFile("udtool.err"), "");
#endif
}

// ---- add: all units or none -----------------------------------------------

TEST(Add, SeveralUnitsAreStoredWholeOrNotAtAll)
{
#ifdef _WIN32
    GTEST_SKIP() << "this system has no per-process file-size limit";
#else
    ScratchDir dir;
    const std::string catalogue = seed("two-records.dat");
    writeFile("invio.dat", catalogue);
    const std::string unit = firstUnit(run("export --format json").out);
    std::string units = "[";
    // withValue takes JSON text, hence the inner quotes. The first unit follows a line end, the
    // others a comma and a line end, and the four differ in title only.
    for (int i = 0; i < 4; ++i)
        units += (i ? ",\n" : "\n") + withValue(unit, "titolo", "\"Aggiunta " + std::to_string(i) + "\"");
    units += "\n]\n";
    writeFile("units.json", units);
    // The four records as one add stores them, on a disk with room for all.
    writeFile("whole.dat", catalogue);
    ASSERT_EQ(run("add --file whole.dat units.json").status, 0) << readFile("udtool.err");
    const std::string whole = readFile("whole.dat");
    const std::size_t added = whole.size() - catalogue.size();

    // On a disk that fills up after two and a half of them, none is stored
    // and the run says why; run again with room, each is stored once.
    const std::string line = std::string(UDTOOL) + " add units.json";
    // Four records at 5/8 make two and a half, so the limit falls inside the third. It counts the
    // size of the whole file, hence the catalogue's own bytes. Multiplying before dividing
    // matters, as 5 / 8 alone is 0.
    const ToolRun full = runLimited(line, catalogue.size() + added * 5 / 8);
    EXPECT_EQ(full.status, 2);
    EXPECT_NE(full.out.find("invio.dat: disco pieno"), std::string::npos) << full.out;
    EXPECT_EQ(readFile("invio.dat"), catalogue);
    EXPECT_EQ(runLimited(line, RLIM_INFINITY).status, 0);
    EXPECT_EQ(readFile("invio.dat"), whole);
    EXPECT_EQ(run("list").out, "0\tUno\n1\tDue\n2\tAggiunta 0\n3\tAggiunta 1\n4\tAggiunta 2\n5\tAggiunta 3\n");
#endif
}

// A large export is read by several threads at once, each from a unit that
// starts a line. Whatever the layout, the records stored and the messages
// given are those of one reader from the start. Narrative lines kept as
// stored put "},\n  {" inside units too.
TEST(Add, ALargeExportComesBackWholeInAnyLayout)
{
    ScratchDir dir;
    constexpr int kUnits = 8000;
    // The two lines with a bare LF are exported as come_salvato objects, and the text between them
    // resembles the gap between two units.
    const std::string catalogue = catalogueOf(kUnits, {"uno\nLF", "due\nLF", "tre"});
    writeFile("source.dat", catalogue);
    const ToolRun exported = run("export --format json source.dat");
    ASSERT_EQ(exported.status, 0);
    // 8 << 20 is 8,388,608 bytes, so the 8000 units must average over 1,048 bytes of JSON. With a
    // smaller export the test might pass without trying the division into parts.
    ASSERT_GT(exported.out.size(), std::size_t{8} << 20) << "large enough to be read in parts";
    ASSERT_NE(exported.out.find("},\n  {\"come_salvato\""), std::string::npos);

    // Parsed by nlohmann, not by the tool, to be written again in other layouts. Its objects sort
    // their members by key, so these layouts may change the order of members as well as the white
    // space.
    const nlohmann::json units = nlohmann::json::parse(exported.out);
    std::string unitPerLine = "[";
    for (std::size_t i = 0; i < units.size(); ++i)
        unitPerLine += (i ? ",\n" : "\n") + units[i].dump();
    unitPerLine += "\n]";
    // These go from one unit per line to no line end at all: on a single line no further unit
    // starts a line, so there is nowhere to divide the work.
    const std::pair<const char *, std::string> layouts[] = {
        {"as exported", exported.out},
        {"a unit per line", unitPerLine},
        {"all on one line", units.dump()},
        {"indented by another program", units.dump(4)},
    };
    for (const auto &[layout, json] : layouts) {
        SCOPED_TRACE(layout);
        writeFile("units.json", json);
        writeFile("invio.dat", "");
        const ToolRun added = run("add units.json");
        ASSERT_EQ(added.status, 0) << readFile("udtool.err");
        // Comparing inside EXPECT_TRUE keeps a failure from printing two catalogues of 8000 units.
        EXPECT_TRUE(readFile("invio.dat") == catalogue);
    }

    // A fault far into the text is named by its unit and line as a reader
    // from the start names it, and nothing is stored.
    for (const int bad : {kUnits / 4, kUnits / 2 + 7, kUnits - 1}) {
        SCOPED_TRACE(bad);
        std::string json = exported.out;
        // The comma ends the number, so a longer one that starts alike cannot match.
        const std::size_t unit = json.find("\"numero\": " + std::to_string(bad) + ",");
        const std::size_t classe = json.find("\"classe\": ", unit);
        // classe does not take a number, so 7 without quotes is valid JSON of the wrong type. The
        // old value is cut at the next comma, which needs a class without one in its text.
        json.replace(classe, json.find(',', classe) - classe, "\"classe\": 7");
        const auto line = std::count(json.begin(), json.begin() + static_cast<std::ptrdiff_t>(classe), '\n') + 1;
        writeFile("units.json", json);
        writeFile("invio.dat", "");
        EXPECT_EQ(run("add units.json").status, 2);
        const std::string said = readFile("udtool.err");
        EXPECT_NE(said.find("unità " + std::to_string(bad) + " (riga " + std::to_string(line) + ", "), std::string::npos)
            << said;
        EXPECT_NE(said.find("«classe» ha un valore del tipo sbagliato"), std::string::npos) << said;
        EXPECT_EQ(readFile("invio.dat"), "");
    }
}

// The units file is read to its end whatever it is, a pipe or a named pipe
// as well as a file, small or large; it is never mapped, so a file cut
// short meanwhile is refused as cut short instead of killing the tool.
TEST(Add, TakesUnitsFromAFileAPipeOrANamedPipe)
{
#ifdef _WIN32
    GTEST_SKIP() << "pipes are made with a POSIX shell";
#else
    ScratchDir dir;
    const std::string catalogue = catalogueOf(400);
    writeFile("source.dat", catalogue);
    const ToolRun exported = run("export --format json source.dat");
    ASSERT_EQ(exported.status, 0);
    ASSERT_GT(exported.out.size(), std::size_t{512} << 10);
    writeFile("units.json", exported.out);
    writeFile("one.json", firstUnit(exported.out));
    // The named pipe must exist before the shell line that writes to it, or cat would make an
    // ordinary file of that name.
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    const std::string tool = UDTOOL;
    // Each way is a shell line with the bytes it must store. The first record ends with the first
    // \xA7, CR and LF, three bytes, as its narrative holds none. The writer to the named pipe runs
    // in the background, because opening one end waits for the other.
    const std::pair<std::string, std::string> ways[] = {
        {tool + " add units.json", catalogue},
        {tool + " add one.json", catalogue.substr(0, catalogue.find("\xA7\r\n") + 3)},
        {"cat units.json | " + tool + " add /dev/stdin", catalogue},
        {"(cat units.json > fifo &); " + tool + " add fifo", catalogue},
    };
    for (const auto &[line, stored] : ways) {
        SCOPED_TRACE(line);
        writeFile("invio.dat", "");
        const ToolRun added = runLimited(line, RLIM_INFINITY);
        EXPECT_EQ(added.status, 0) << added.out;
        EXPECT_TRUE(readFile("invio.dat") == stored);
    }
#endif
}

namespace {

// Where a byte of a text lies, as the messages say it.
std::string placeOf(const std::string &text, std::size_t offset)
{
    // Lines and columns count from 1, and columns in bytes, so an accented letter in UTF-8 takes
    // two. Offset 2 of "[\n#" has one line end before it and lies where the line starts: riga 2,
    // colonna 1.
    const std::string before = text.substr(0, offset);
    const std::size_t lineStart = before.rfind('\n') == std::string::npos ? 0 : before.rfind('\n') + 1;
    return "riga " + std::to_string(std::count(before.begin(), before.end(), '\n') + 1) + ", colonna " +
           std::to_string(offset - lineStart + 1);
}

const std::string kNoValue = "qui serve un valore (un oggetto, un elenco, un testo, un numero, true, false o null)";

} // namespace

// Long runs of white space are not kept whole as the file is read, yet a
// message names the line and column of the place in the file itself,
// wherever the runs lie: before the units, between them, after them.
TEST(Add, MessagesPlaceFaultsInTheFileWhateverWhiteSpaceComesBefore)
{
    ScratchDir dir;
    const std::string catalogue = seed("two-records.dat");
    writeFile("invio.dat", catalogue);
    const std::string unit = firstUnit(run("export --format json").out);
    std::string run1, run2;
    // run1 gets a CR LF at each seventh turn, 429 in all, and ends in six spaces; run2 has 6 line
    // ends and after the last of them 499 pairs of tab and space. Each is about 6,000 bytes long.
    for (int i = 0; i < 3000; ++i) {
        run1 += i % 7 ? "  " : "\r\n";
        run2 += i % 500 ? "\t " : "\n";
    }
    struct Case {
        const char *name;
        std::string json;
        std::size_t at; // where the fault lies
        std::string said;
    };
    const std::string bom = "\xEF\xBB\xBF";
    const std::string inside = "[" + run1 + unit + "," + run2 + "{\"campi\": #}]";
    const std::string after = unit + run1 + run2 + "x";
    // The text stops in white space where the next unit was due, so its fault lies one past the
    // last byte, at size().
    const std::string unfinished = bom + run2 + "[" + unit + "," + run1;
    // 7 is a JSON value but not a unit, so this text is valid JSON and is refused by unit number
    // instead: the two units before it are 0 and 1.
    const std::string second = "[" + unit + ",\n" + run2 + unit + run1 + "," + run2 + "7]";
    // A unit is placed where its item starts, just after the comma.
    const std::size_t third = second.rfind(',') + 1;
    // In the last case the # follows a byte order mark and run1, so the message must say riga 430,
    // colonna 7: 429 line ends come before it, and six spaces on its own line.
    const Case cases[] = {
        {"between the units", inside, inside.find('#'), kNoValue},
        {"after the units", after, after.size() - 1, "altro testo dopo la fine del JSON"},
        {"at the end", unfinished, unfinished.size(), "il testo finisce dove serve un valore"},
        {"before the document", bom + run1 + "#" + unit, bom.size() + run1.size(), kNoValue},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("units.json", c.json);
        for (const char *call : {"add units.json", "replace 0 units.json"}) {
            EXPECT_EQ(run(call).status, 2) << call;
            EXPECT_EQ(readFile("udtool.err"),
                      "udtool: units.json: il JSON non è valido (" + placeOf(c.json, c.at) + ": " + c.said + ")\n")
                << call;
            EXPECT_EQ(readFile("invio.dat"), catalogue);
        }
    }
    // A unit the catalogue cannot take, after runs in and around the one before.
    writeFile("units.json", second);
    EXPECT_EQ(run("add units.json").status, 2);
    EXPECT_EQ(readFile("udtool.err"), "udtool: units.json: unità 2 (" + placeOf(second, third) +
                                          "): ogni unità deve essere un oggetto JSON\n");
    EXPECT_EQ(readFile("invio.dat"), catalogue);
    // And a units file with runs everywhere white space may be is taken.
    std::string spread = run1 + "[" + run2;
    // Puts run1, line ends included, after each comma and colon. That is harmless only between the
    // parts of the JSON, so the texts of this unit must hold neither character.
    for (const char c : unit) {
        spread += c;
        if (c == ',' || c == ':')
            spread += run1;
    }
    writeFile("units.json", spread + run2 + "]" + run1);
    writeFile("invio.dat", "");
    EXPECT_EQ(run("add units.json").status, 0) << readFile("udtool.err");
    EXPECT_EQ(readFile("invio.dat"), catalogue.substr(0, catalogue.find("\xA7\r\n") + 3));
}

#ifndef _WIN32
namespace {

// Far less memory than the inputs below would take if they were kept.
constexpr rlim_t kInputs = rlim_t{128} << 20;
#if defined(__SANITIZE_ADDRESS__)
#define ORBELO_ADDRESS_SANITIZER
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORBELO_ADDRESS_SANITIZER
#endif
#endif
#ifdef ORBELO_ADDRESS_SANITIZER
// The sanitizer's shadow memory takes more address space than any cap allows.
constexpr rlim_t kMemoryCap = RLIM_INFINITY;
#else
// 64 MiB of address space against inputs of 128 MiB or more: a tool that kept what it read would
// run out before it could answer.
constexpr rlim_t kMemoryCap = kInputs / 2;
#endif

} // namespace
#endif

// A units file that cannot be JSON is refused at its first byte, however
// long it runs: a device, a named pipe fed without end, a huge file with
// nothing in it; so is one that breaks off into bytes no JSON holds.
TEST(Add, AFileThatCannotBeJsonIsRefusedWhereItGoesWrongInLittleMemory)
{
#ifdef _WIN32
    GTEST_SKIP() << "the endless inputs are POSIX devices and pipes";
#else
    ScratchDir dir;
    const std::string catalogue = seed("two-records.dat");
    writeFile("invio.dat", catalogue);
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    writeFile("vuoto.json", "");
    fs::resize_file("vuoto.json", std::uintmax_t{16} << 30); // a sparse file: zeros, taking no room
    const std::string tool = UDTOOL;
    // Breaks off inside a string after 22 bytes. The zero that follows is the 23rd, so the message
    // gives colonna 23 and speaks of a control character, not of a missing value.
    const std::string title = "{\"campi\": {\"titolo\": \"";
    const std::pair<std::string, std::string> cases[] = {
        {tool + " add /dev/zero", "/dev/zero: il JSON non è valido (riga 1, colonna 1: " + kNoValue + ")"},
        {"(cat /dev/zero > fifo &); " + tool + " add fifo",
         "fifo: il JSON non è valido (riga 1, colonna 1: " + kNoValue + ")"},
        {tool + " add vuoto.json", "vuoto.json: il JSON non è valido (riga 1, colonna 1: " + kNoValue + ")"},
        {"(printf '[\\n'; cat /dev/zero) | " + tool + " add /dev/stdin",
         "/dev/stdin: il JSON non è valido (riga 2, colonna 1: " + kNoValue + ")"},
        {"(printf '%s' '" + title + "'; cat /dev/zero) | " + tool + " replace 0 /dev/stdin",
         "/dev/stdin: il JSON non è valido (riga 1, colonna " + std::to_string(title.size() + 1) +
             ": un carattere di controllo in una stringa va scritto come \\u00XX)"},
    };
    for (const auto &[line, said] : cases) {
        SCOPED_TRACE(line);
        // RLIMIT_AS caps address space, and the shell, cat and the tool each inherit it. Some of
        // the inputs have no end, so a tool that waited for one would not return.
        const ToolRun r = runLimited(line, kMemoryCap, RLIMIT_AS);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "udtool: " + said + "\n");
        EXPECT_EQ(readFile("invio.dat"), catalogue);
    }
#endif
}

// What follows the units is read as it comes, its white space dropped:
// the units are stored after any amount of it, and the first other byte
// is refused at once with the line and column where it lies.
TEST(Add, WhatFollowsTheUnitsIsReadInLittleMemory)
{
#ifdef _WIN32
    GTEST_SKIP() << "the inputs come through POSIX pipes";
#else
    ScratchDir dir;
    const std::string catalogue = seed("two-records.dat");
    writeFile("invio.dat", catalogue);
    const std::string units = run("export --format json").out;
    writeFile("units.json", units);
    // The line after the units'.
    const auto next = static_cast<std::size_t>(std::count(units.begin(), units.end(), '\n')) + 1;
    // Twice the memory the tool may take, of spaces or of line ends.
    const std::string spaces = "head -c " + std::to_string(kInputs) + " /dev/zero | tr '\\0' ' '";
    const std::string lineEnds = "head -c " + std::to_string(kInputs) + " /dev/zero | tr '\\0' '\\n'";
    const std::string tool = std::string(UDTOOL) + " add --file added.dat /dev/stdin";
    const std::string stored = catalogue + catalogue;
    struct Case {
        std::string input;
        std::string said; // "" when the units are stored
    };
    // 128 MiB of spaces are 134,217,728 columns, so the x after them lies in colonna 134217729 of
    // the line after the units. With as many line ends it is the line number that grows by that
    // figure, and two spaces put the x in colonna 3.
    const Case cases[] = {
        {"cat units.json; " + spaces, ""},
        {lineEnds + "; cat units.json", ""},
        {"cat units.json; " + spaces + "; printf x",
         "riga " + std::to_string(next) + ", colonna " + std::to_string(kInputs + 1) +
             ": altro testo dopo la fine del JSON"},
        {"cat units.json; " + lineEnds + "; printf '  x'",
         "riga " + std::to_string(next + kInputs) + ", colonna 3: altro testo dopo la fine del JSON"},
        {"cat units.json; printf ' \\n'; cat /dev/zero",
         "riga " + std::to_string(next + 1) + ", colonna 1: altro testo dopo la fine del JSON"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        writeFile("added.dat", catalogue);
        const ToolRun r = runLimited("(" + c.input + ") | " + tool, kMemoryCap, RLIMIT_AS);
        EXPECT_EQ(r.status, c.said.empty() ? 0 : 2) << r.out;
        EXPECT_EQ(r.out, c.said.empty() ? "" : "udtool: /dev/stdin: il JSON non è valido (" + c.said + ")\n");
        EXPECT_TRUE(readFile("added.dat") == (c.said.empty() ? stored : catalogue));
    }
#endif
}

// ---- messages name the right thing ----------------------------------------

// ---- paths -----------------------------------------------------------------

// Folder and file names on the command line are UTF-8 on every system, and
// reach the files they name.
TEST(Paths, ACatalogueInAFolderWithAnAccentedName)
{
    ScratchDir dir;
    const std::string folder = "Unit\xC3\xA0 \xE2\x82\xAC";
    const fs::path where(std::u8string(folder.begin(), folder.end()));
    fs::create_directory(where);
    fs::copy_file(fs::path(EXAMPLES_DIR) / "invio.dat", where / "invio.dat");
    // Quoted for the shell, as the folder's name holds a space.
    const std::string file = "\"" + folder + "/invio.dat\"";

    const ToolRun listed = run("list " + file);
    ASSERT_EQ(listed.status, 0) << readFile("udtool.err");
    EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 9);
    writeFile("unit.json", firstUnit(run("export --format json " + file).out));
    EXPECT_EQ(run("add --file " + file + " unit.json").status, 0) << readFile("udtool.err");
    EXPECT_EQ(run("replace 1 --file " + file + " unit.json").status, 0) << readFile("udtool.err");
    const std::string titles = run("list " + file).out;
    EXPECT_EQ(std::count(titles.begin(), titles.end(), '\n'), 10);
    // The first unit, stored again as unit 1 and as the last one.
    const std::string first = titles.substr(titles.find('\t'), titles.find('\n') - titles.find('\t') + 1);
    // first starts at the tab and includes the line end, so "\n1" before it can match unit 1
    // alone, not 10 or 11.
    EXPECT_NE(titles.find("\n1" + first), std::string::npos) << titles;
    EXPECT_NE(titles.find("\n9" + first), std::string::npos) << titles;
    EXPECT_TRUE(fs::exists(where / "temp.tmp"));
    EXPECT_EQ(run("html --out \"" + folder + "/web\" " + file).status, 0) << readFile("udtool.err");
    EXPECT_TRUE(fs::exists(where / "web" / "index.html"));
}

TEST(Messages, ACatalogueThatIsAFolderIsSaidToBeOne)
{
    ScratchDir dir;
    writeFile("unit.json", firstUnit(run("export --format json " + (fs::path(EXAMPLES_DIR) / "invio.dat").string()).out));
    // Both spellings of the default name are tried, and the message must show the one in the
    // folder though no call names it.
    for (const char *name : {"invio.dat", "INVIO.DAT"}) {
        fs::create_directory(name);
        for (const char *call : {"add unit.json", "replace 0 unit.json", "check", "list", "export --format json"}) {
            EXPECT_EQ(run(call).status, 2) << call;
            const std::string said = readFile("udtool.err");
            EXPECT_NE(said.find(std::string("udtool: ") + name + ": non è un file regolare ma è una cartella"),
                      std::string::npos)
                << call << ": " << said;
        }
        // remove throws for a folder that is not empty, so this also fails if a call left
        // something inside; it clears the way for the second spelling.
        fs::remove(name);
    }
    EXPECT_EQ(run("check").status, 2);
    EXPECT_EQ(readFile("udtool.err"), "udtool: invio.dat: non esiste (File not found)\n");
    // The catalogue is missing too, yet the complaint is about the units file.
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
        std::function<void()> arrange;
        const char *call;
        const char *said;
    };
    // The replace cases meet their obstacle at temp.tmp, the add case at the catalogue itself. The
    // permission cases need an ordinary user, as root is not held by permission bits.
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
        // With an error_code the calls report instead of throwing, which matters when temp.tmp
        // does not exist.
        std::error_code ec;
        // Write permission comes back after each case, or the next one, and the clearing of the
        // folder, would meet the previous obstacle.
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
    writeFile("unit.json", firstUnit(run("export --format json " + (fs::path(EXAMPLES_DIR) / "invio.dat").string()).out));
    fs::create_directory("disco");
    // The disk is filled while writable and then remounted read-only. All of it happens in the
    // namespace and ends with it, so each call starts from a fresh mount and disco outside stays
    // empty.
    const std::string inside = "mount -t tmpfs tmpfs disco && cp " + std::string(EXAMPLES_DIR) +
                               "/invio.dat disco/ && mount -o remount,ro disco && ";
    // The semicolons let the status and the checksum follow a failed tool, and both are taken
    // inside, where the mount can be seen. The single quotes leave $? to the inner shell.
    const auto script = [&](const std::string &call) {
        return "unshare --mount --map-root-user sh -c '" + inside + kTool + " " + call +
               "; echo \"status $?\"; md5sum < disco/invio.dat'";
    };
    const ToolRun probe = runLimited("unshare --mount --map-root-user sh -c 'mount -t tmpfs tmpfs disco'", RLIM_INFINITY);
    if (probe.status != 0)
        GTEST_SKIP() << "no mount namespace here: " << probe.out;
    // Reading standard input, md5sum prints a dash in place of a name, so the line is the same for
    // both copies when the bytes are.
    const std::string untouched = runLimited("md5sum < " + std::string(EXAMPLES_DIR) + "/invio.dat 1>&2", RLIM_INFINITY).out;
    for (const char *call : {"add --file disco/invio.dat unit.json", "replace 1 --file disco/invio.dat unit.json"}) {
        SCOPED_TRACE(call);
        const ToolRun r = runLimited(script(call) + " 1>&2", RLIM_INFINITY);
        EXPECT_NE(r.out.find("udtool: disco/invio.dat: il disco o la cartella sono di sola lettura"), std::string::npos)
            << r.out;
        // Finding the checksum straight after status 2 shows in one search that the tool refused
        // and the file was left as it was.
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
    // Once the shell has taken the quotes off, these are a space and 1, a plus sign, a minus zero,
    // a leading zero, a trailing letter, nothing at all, and eleven digits. A lenient conversion
    // such as strtol would read several of them as a number.
    for (const char *number : {"\" 1\"", "+1", "-0", "01", "1x", "\"\"", "99999999999"}) {
        EXPECT_EQ(run(std::string("replace ") + number + " unit.json").status, 2) << number;
        EXPECT_NE(readFile("udtool.err").find("non è un numero di unità"), std::string::npos) << number;
        EXPECT_EQ(readFile("invio.dat"), catalogue) << number;
    }
    EXPECT_EQ(run("replace 0 unit.json").status, 0) << readFile("udtool.err");
}

// ---- the JSON form: keys, schema, round trips, strict input ----------------

namespace {

// The part of JSON Schema (draft 2020-12) that docs/unit.schema.json uses. A
// keyword outside it fails the check, so that the schema cannot come to say
// more than is checked here.
class Schema {
public:
    Schema() : m_root(nlohmann::json::parse(readFile((fs::path(EXAMPLES_DIR) / "../docs/unit.schema.json").string()))) {}

    // The first reason the document does not match, or "" when it does.
    std::string check(const nlohmann::json &document) const { return match(m_root, document, "$"); }
    const nlohmann::json &root() const { return m_root; }

private:
    // maxLength counts characters, not bytes. In UTF-8 the further bytes of a character look like
    // 10xxxxxx, so leaving those out counts à, C3 A0, as one.
    static std::size_t characters(const std::string &utf8)
    {
        return static_cast<std::size_t>(
            std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    }

    // JSON Schema counts 2.0 as an integer and 2.5 not; cutting off the fraction and comparing
    // tells them apart.
    static bool isInteger(const nlohmann::json &v)
    {
        return v.is_number_integer() || (v.is_number_float() && v.get<double>() == static_cast<double>(static_cast<long long>(v.get<double>())));
    }

    static bool ofType(const std::string &type, const nlohmann::json &v)
    {
        if (type == "object") return v.is_object();
        if (type == "array") return v.is_array();
        if (type == "string") return v.is_string();
        if (type == "boolean") return v.is_boolean();
        if (type == "integer") return v.is_number() && isInteger(v);
        if (type == "number") return v.is_number();
        if (type == "null") return v.is_null();
        throw std::runtime_error("unknown type " + type);
    }

    static double number(const nlohmann::json &v)
    {
        return v.is_number_unsigned() ? static_cast<double>(v.get<std::uint64_t>()) : v.get<double>();
    }

    // Walks schema and document together and returns the first mismatch, or an empty text on a
    // match. at grows with the descent, as in $.campi.titolo, so the reason says where. It calls
    // itself for $ref, members, items, anyOf and not.
    std::string match(const nlohmann::json &schema, const nlohmann::json &v, const std::string &at) const
    {
        static const std::set<std::string> known = {
            "$schema", "title", "description", "$defs", "$ref", "type", "properties", "required",
            "additionalProperties", "items", "anyOf", "not", "const", "minimum", "maximum", "maxLength", "pattern"};
        for (const auto &item : schema.items()) {
            if (!known.count(item.key()))
                throw std::runtime_error("schema keyword not checked here: " + item.key());
        }
        // Only references to $defs in the same document are followed; 8 is the length of #/$defs/,
        // so #/$defs/campi looks up campi. Keywords beside the $ref are still checked afterwards,
        // as this draft of the standard wants.
        if (schema.contains("$ref")) {
            const std::string ref = schema["$ref"];
            if (ref.rfind("#/$defs/", 0) != 0)
                throw std::runtime_error("unsupported $ref " + ref);
            if (std::string why = match(m_root["$defs"][ref.substr(8)], v, at); !why.empty())
                return why;
        }
        if (schema.contains("type") && !ofType(schema["type"], v))
            return at + ": not of type " + schema["type"].get<std::string>();
        if (schema.contains("const") && v != schema["const"])
            return at + ": not " + schema["const"].dump();
        // minimum and maximum say nothing about values that are not numbers, so a text passes
        // them.
        if (v.is_number()) {
            if (schema.contains("minimum") && number(v) < number(schema["minimum"]))
                return at + ": below the minimum";
            if (schema.contains("maximum") && number(v) > number(schema["maximum"]))
                return at + ": above the maximum";
        }
        if (v.is_string()) {
            const std::string text = v;
            if (schema.contains("maxLength") && characters(text) > schema["maxLength"].get<std::size_t>())
                return at + ": too long";
            // regex_search, since a JSON Schema pattern may match anywhere in the text unless it
            // anchors itself.
            if (schema.contains("pattern") && !std::regex_search(text, std::regex(schema["pattern"].get<std::string>())))
                return at + ": does not match " + schema["pattern"].get<std::string>();
        }
        if (v.is_object()) {
            for (const auto &name : schema.value("required", nlohmann::json::array())) {
                if (!v.contains(name.get<std::string>()))
                    return at + ": lacks " + name.get<std::string>();
            }
            for (const auto &member : v.items()) {
                const std::string where = at + "." + member.key();
                // A member is judged by its entry in properties when there is one; only the others
                // come under additionalProperties, where false refuses them and an object is a
                // schema for them. With neither, the member is accepted.
                if (schema.contains("properties") && schema["properties"].contains(member.key())) {
                    if (std::string why = match(schema["properties"][member.key()], member.value(), where); !why.empty())
                        return why;
                } else if (schema.contains("additionalProperties")) {
                    const auto &extra = schema["additionalProperties"];
                    if (extra.is_boolean() && !extra.get<bool>())
                        return where + ": not allowed";
                    if (extra.is_object())
                        if (std::string why = match(extra, member.value(), where); !why.empty())
                            return why;
                }
            }
        }
        if (v.is_array() && schema.contains("items")) {
            for (std::size_t i = 0; i < v.size(); ++i) {
                if (std::string why = match(schema["items"], v[i], at + "[" + std::to_string(i) + "]"); !why.empty())
                    return why;
            }
        }
        if (schema.contains("anyOf")) {
            // Collects why each alternative failed. One that matches empties the text and ends the
            // loop, so an empty text afterwards means that an alternative fitted.
            std::string whys;
            for (const auto &alternative : schema["anyOf"]) {
                const std::string why = match(alternative, v, at);
                if (why.empty()) {
                    whys.clear();
                    break;
                }
                whys += (whys.empty() ? "" : " / ") + why;
            }
            if (!whys.empty())
                return at + ": none of the alternatives (" + whys + ")";
        }
        // Turned round: an inner match, which returns an empty text, is the failure here.
        if (schema.contains("not") && match(schema["not"], v, at).empty())
            return at + ": matches what is excluded";
        return "";
    }

    // Kept whole, since a $ref met at any depth is looked up from the root.
    nlohmann::json m_root;
};

// A catalogue of lines that Save would never write, yet the file holds and
// the program reads: they go out and come back kept as stored.
std::string oddButReadableCatalogue()
{
    // The vector counts from 0, so index 26 is the 27th field line of the record.
    std::vector<std::string> first = sampleFields("");
    first[26] = "8";             // processore: past the last option, read as the last
    first[22] = " 1";            // autoprodotto: a number, written otherwise
    first[24] = "$1";            // lingua: hexadecimal
    first[30] = "x";             // scheda_audio: neither T nor F
    first[31] = "";              // stampante: empty
    first[4] = "Anna\nBianchi";  // compilatore: an LF without CR
    first[18] = "1234";          // giorni_totali: more than its 3 positions
    std::vector<std::string> second = sampleFields("   ");
    second[28] = "-1";           // categoria: none chosen, as Save writes it
    // A number written with a sign, which is exported as come_salvato; the -1 just above goes out
    // as a plain number.
    second[29] = "+2";
    // The narrative mixes a line with an LF, a § with a space on either side, which does not close
    // the unit, a blank line and an ordinary one. The second unit has no narrative at all.
    return recordBytes(first, {"riga con\nun LF", " \xA7 ", "", "testo"}) + recordBytes(second, {});
}

} // namespace

TEST(Json, FieldsGoByKeysAPersonCanType)
{
    ScratchDir dir;
    writeFile("invio.dat", seed("two-records.dat"));
    const nlohmann::json units = nlohmann::json::parse(run("export --format json").out);
    std::vector<std::string> keys;
    for (const auto &field : units[0]["campi"].items())
        keys.push_back(field.key());
    std::sort(keys.begin(), keys.end());
    // 43 names, one for each field line of a unit. A key added, lost or renamed fails here; units
    // files written with the old name would be refused for an unknown field.
    const std::vector<std::string> expected = {
        "abilita", "anno_edizione", "anno_scolastico", "area", "autoprodotto", "autore", "categoria", "cinepresa",
        "classe", "codice_scuola", "compilatore", "costo", "data_compilazione", "dispositivi_motori", "distributore",
        "fotocamera", "giornaliera_minuti", "giornaliera_minuti_ripetuti", "giornaliera_ore", "giorni_totali",
        "indirizzo", "lavoro", "lingua", "memoria_ram", "microfono", "modalita", "nome_prodotto", "ore_totali",
        "processore", "scheda_audio", "settimanale_ore", "sintesi_vocale", "sistema_operativo", "spazio", "stampante",
        "strumenti", "superiore_minuti", "superiore_ore", "supporto", "tavoletta_grafica", "tavoletta_tattile",
        "tipologia_handicap", "titolo"};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(units[0]["opzioni"]["sistema_operativo"], "WIN 95/98");
}

TEST(Json, EveryExportMatchesThePublishedSchema)
{
    ScratchDir dir;
    const Schema schema;
    std::vector<std::pair<std::string, std::string>> catalogues = {{"examples", sample()},
                                                                   {"odd", oddButReadableCatalogue()}};
    // The seeds are taken from the folder as it stands, so a fixture added there is checked
    // without a change here.
    for (const auto &entry : fs::directory_iterator(SEEDS_DIR))
        catalogues.emplace_back(entry.path().filename().string(), readFile(entry.path().string()));
    for (const auto &[name, bytes] : catalogues) {
        writeFile("invio.dat", bytes);
        const ToolRun exported = run("export --format json");
        ASSERT_EQ(exported.status, 0) << name;
        EXPECT_EQ(schema.check(nlohmann::json::parse(exported.out)), "") << name;
    }
}

TEST(Json, TheSchemaRefusesWhatAddRefuses)
{
    ScratchDir dir;
    const Schema schema;
    writeFile("invio.dat", seed("two-records.dat"));
    const std::string unit = firstUnit(run("export --format json").out);
    // Each field at the edge of what it may hold, by the schema's own
    // figures: just inside is taken by both, just outside refused by both.
    std::vector<std::tuple<std::string, std::string, bool>> cases; // key, value, taken
    // Each field listed in the schema is visited, and the first alternative of its anyOf is read
    // as the plain form, so the order inside anyOf matters to this test.
    for (const auto &[key, field] : schema.root()["$defs"]["campi"]["properties"].items()) {
        const auto &plain = field["anyOf"][0];
        if (plain["type"] == "integer") {
            // For processore, whose options end at 2, this gives 2 taken and 3, -2 and the text
            // "0" refused; -1 is not tried, as it stands for none chosen.
            const int last = plain["maximum"];
            cases.emplace_back(key, std::to_string(last), true);
            cases.emplace_back(key, std::to_string(last + 1), false);
            cases.emplace_back(key, "-2", false);
            cases.emplace_back(key, "\"0\"", false);
        } else if (plain["type"] == "boolean") {
            cases.emplace_back(key, "false", true);
            cases.emplace_back(key, "\"T\"", false);
        } else if (plain.contains("maxLength")) {
            // A text of the full width is taken and one character more is refused: with
            // giorni_totali, 3 wide, 999 passes and 9999 does not.
            const std::size_t width = plain["maxLength"];
            cases.emplace_back(key, "\"" + std::string(width, '9') + "\"", true);
            cases.emplace_back(key, "\"" + std::string(width + 1, '9') + "\"", false);
        } else {
            // Fields without a width: a line break is refused in plain text and taken in the
            // come_salvato form, which is for lines a catalogue may already hold.
            cases.emplace_back(key, "\"due\\nrighe\"", false);
            cases.emplace_back(key, "{\"come_salvato\": \"due\\nrighe\"}", true);
        }
        cases.emplace_back(key, "{\"come_salvato\": \"x\", \"altro\": \"y\"}", false);
    }
    cases.emplace_back("titolo", "\"  \"", false);
    cases.emplace_back("titolo", "{\"come_salvato\": \"  \"}", true);
    for (const auto &[key, value, taken] : cases) {
        const std::string json = withValue(unit, key, value);
        writeFile("unit.json", json);
        writeFile("invio.dat", "");
        // The same JSON goes to the schema and to the tool, and both must agree with taken, so
        // neither may be stricter than the other on these cases.
        EXPECT_EQ(schema.check(nlohmann::json::parse(json)).empty(), taken) << key << ": " << value;
        EXPECT_EQ(run("add unit.json").status, taken ? 0 : 2) << key << ": " << value << "\n" << readFile("udtool.err");
    }
}

TEST(ExportAndAdd, LinesSaveWouldNotWriteComeBackKeptAsStored)
{
    ScratchDir dir;
    // An empty title and an option past the last: check finds nothing to
    // say, the program reads the unit, and so must add.
    std::vector<std::string> fields = sampleFields("");
    fields[26] = "8";
    writeFile("source.dat", recordBytes(fields, {"n"}));
    EXPECT_EQ(run("check source.dat").status, 0);

    const std::string catalogue = oddButReadableCatalogue();
    writeFile("source.dat", catalogue);
    // The second turn exports with a byte order mark in front and shows that add reads past it.
    // The space parts the option from the file name.
    for (const char *flags : {"", "--bom "}) {
        const ToolRun exported = run(std::string("export --format json ") + flags + "source.dat");
        ASSERT_EQ(exported.status, 0);
        // Values Save would write otherwise appear as come_salvato objects with the stored text.
        // Only some are sought here; the byte comparison below covers the rest, such as
        // autoprodotto with its leading space.
        for (const char *kept : {"\"titolo\": {\"come_salvato\": \"\"}", "\"processore\": {\"come_salvato\": \"8\"}",
                                 "\"lingua\": {\"come_salvato\": \"$1\"}", "\"scheda_audio\": {\"come_salvato\": \"x\"}",
                                 "\"compilatore\": {\"come_salvato\": \"Anna\\nBianchi\"}",
                                 "\"giorni_totali\": {\"come_salvato\": \"1234\"}", "{\"come_salvato\": \"riga con\\nun LF\"}",
                                 "{\"come_salvato\": \" § \"}", "\"categoria\": -1", "\"supporto\": {\"come_salvato\": \"+2\"}"})
            EXPECT_NE(exported.out.find(kept), std::string::npos) << kept;
        writeFile("units.json", exported.out);
        writeFile("invio.dat", "");
        ASSERT_EQ(run("add units.json").status, 0) << readFile("udtool.err");
        EXPECT_EQ(readFile("invio.dat"), catalogue);
    }
}

struct StrictCase {
    const char *name;
    const char *key;   // the member whose value is changed ("" for the whole unit)
    const char *value;
    const char *said;
};

void PrintTo(const StrictCase &c, std::ostream *os) { *os << c.name; }

class Strict : public ::testing::TestWithParam<StrictCase> {};

TEST_P(Strict, AHandWrittenValueSaveWouldNotStoreIsRefused)
{
    ScratchDir dir;
    const std::string catalogue = seed("two-records.dat");
    writeFile("invio.dat", catalogue);
    const std::string unit = firstUnit(run("export --format json").out);
    const StrictCase &c = GetParam();
    // An empty key is known by its first character being the terminating zero. The value goes in
    // as raw text, so "Uno", "titolo": "Due" adds a second member of the same name, which no
    // parsed and rewritten object would hold.
    writeFile("unit.json", *c.key ? withValue(unit, c.key, c.value) : unit + c.value);
    for (const char *call : {"add unit.json", "replace 0 unit.json"}) {
        EXPECT_EQ(run(call).status, 2) << call;
        EXPECT_NE(readFile("udtool.err").find(c.said), std::string::npos) << readFile("udtool.err");
        EXPECT_EQ(readFile("invio.dat"), catalogue);
    }
}

// 18446744073709551615 is 2 to the 64th less 1; squeezed into a signed 64-bit number it would
// become -1, a legal value for none chosen. \xC3\xA7 and \xC2\xA7 are ç and § in UTF-8, the
// characters that open and close a unit, so these two cases are refused even as come_salvato.
INSTANTIATE_TEST_SUITE_P(
    Values, Strict,
    ::testing::Values(
        StrictCase{"option_as_text", "lingua", "\"abc\"", "il campo «lingua» ha un valore del tipo sbagliato"},
        StrictCase{"option_number_as_text", "processore", "\"99\"", "il campo «processore» ha un valore del tipo sbagliato"},
        StrictCase{"negative_option_as_text", "processore", "\"-5\"", "il campo «processore» ha un valore del tipo sbagliato"},
        StrictCase{"option_past_64_bits", "processore", "18446744073709551615",
                   "il campo «processore» vale 18446744073709551615, fuori dalle scelte (da -1 a 2)"},
        StrictCase{"option_below_none", "lingua", "-2", "il campo «lingua» vale -2, fuori dalle scelte"},
        StrictCase{"option_with_a_fraction", "lingua", "1.5", "il campo «lingua» vale 1.5: vuole un numero intero"},
        StrictCase{"flag_as_text", "scheda_audio", "\"T\"", "il campo «scheda_audio» ha un valore del tipo sbagliato"},
        StrictCase{"flag_as_null", "stampante", "null", "il campo «stampante» ha un valore del tipo sbagliato"},
        StrictCase{"text_with_lf", "autore", "\"Luca\\nNeri\"", "il campo «autore» contiene un ritorno a capo (LF)"},
        StrictCase{"text_with_cr_kept_as_stored", "autore", "{\"come_salvato\": \"a\\rb\"}",
                   "il campo «autore» contiene un ritorno a capo (CR)"},
        StrictCase{"empty_title", "titolo", "\"\"", "il campo «titolo» è vuoto"},
        StrictCase{"masked_too_long", "giorni_totali", "\"1234\"", "il campo «giorni_totali» ha più caratteri"},
        StrictCase{"title_a_marker_even_kept", "titolo", "{\"come_salvato\": \" \xC3\xA7 \"}",
                   "il campo «titolo» è fatto solo del carattere ç"},
        StrictCase{"kept_as_stored_not_text", "titolo", "{\"come_salvato\": 8}", "il campo «titolo» vuole un testo"},
        StrictCase{"kept_as_stored_with_more", "titolo", "{\"come_salvato\": \"x\", \"nota\": \"y\"}",
                   "ha la sola voce «come_salvato»"},
        StrictCase{"narrative_with_lf", "narrazione", "[\"a\\nb\"]", "la riga 1 della «narrazione» contiene un ritorno a capo (LF)"},
        StrictCase{"narrative_ends_the_unit", "narrazione", "[\"x\", {\"come_salvato\": \"\xC2\xA7\"}]",
                   "la riga 2 della «narrazione» è il solo carattere §"},
        StrictCase{"field_twice", "titolo", "\"Uno\", \"titolo\": \"Due\"", "il campo «titolo» compare due volte"},
        StrictCase{"old_caption_as_key", "titolo", "\"Uno\", \"Titolo unità\": \"Due\"", "campo sconosciuto «Titolo unità»"},
        StrictCase{"text_after_the_json", "", "\n]", "altro testo dopo la fine del JSON)"}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- the web catalogue's folder ---------------------------------------------

// Searches, paging, the search in the address, phones, print and an axe-core
// audit, in Chromium driven by tests/web/catalogue-test.mjs (its packages come
// with "npm ci --prefix tests/web", which scripts/run-tests.sh runs).
TEST(Html, SearchesPagesPhonesPrintAndAccessibilityInABrowser)
{
#ifdef _WIN32
    GTEST_SKIP() << "the browser test runs on the build machine";
#else
    const fs::path scripts = fs::path(EXAMPLES_DIR).parent_path() / "tests" / "web";
    if (!fs::exists("/usr/bin/chromium"))
        GTEST_SKIP() << "chromium is not installed";
    if (!fs::exists(scripts / "node_modules" / "puppeteer-core") || !fs::exists(scripts / "node_modules" / "axe-core"))
        GTEST_SKIP() << "the browser test's packages are not installed: npm ci --prefix " << scripts.string();
    ScratchDir dir;
    ASSERT_EQ(run("html --out esempio " + (fs::path(EXAMPLES_DIR) / "invio.dat").string()).status, 0);
    // Past the first page, with a unit of words too long for a phone's line
    // and one whose title looks like markup.
    std::string word;
    // Eight times 26 letters give a word of 208 with no space at which to break a line.
    for (int i = 0; i < 8; ++i)
        word += "precipitevolissimevolmente";
    // 450 units and two more, past the 200 that the index lists at first. The last title has
    // quotes, a backslash and a closing script tag, which would end a script early if written into
    // one as it is.
    writeFile("grande.dat", catalogueOf(450) + recordBytes(sampleFields("Parola " + word), {word + word}) +
                                recordBytes(sampleFields("Virgolette \"doppie\", \\ e </script><b>grassetto</b>"), {"n"}));
    ASSERT_EQ(run("html --out grande grande.dat").status, 0) << readFile("udtool.err");

    const std::string command = "node '" + (scripts / "catalogue-test.mjs").string() + "' /usr/bin/chromium esempio grande 2>&1";
    std::string said;
    FILE *pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::array<char, 4096> buffer;
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        said.append(buffer.data(), n);
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
    EXPECT_EQ(said.find("not ok"), std::string::npos) << said;
#endif
}

TEST(Html, NeverWritesIntoAFolderItDidNotMake)
{
    ScratchDir dir;
    writeFile("invio.dat", catalogueOf(3));
    fs::create_directory("web");
    writeFile("web/index.html", "la mia pagina");
    writeFile("web/note.txt", "appunti");
    // Made beforehand because run creates it: otherwise the listings before and after would differ
    // by this file.
    writeFile("udtool.err", "");
    const auto before = entriesOf(".");
    EXPECT_EQ(run("html --out web").status, 2);
    EXPECT_NE(readFile("udtool.err").find("web: la cartella non è vuota e non è un catalogo web fatto da udtool html"),
              std::string::npos)
        << readFile("udtool.err");
    EXPECT_EQ(filesUnder("web"), (std::map<std::string, std::string>{{"index.html", "la mia pagina"}, {"note.txt", "appunti"}}));
    EXPECT_EQ(entriesOf("."), before);

    writeFile("file", "x");
    EXPECT_EQ(run("html --out file").status, 2);
    EXPECT_EQ(readFile("file"), "x");

    // An empty folder is taken, and becomes the catalogue's.
    fs::create_directory("vuota");
    EXPECT_EQ(run("html --out vuota").status, 0) << readFile("udtool.err");
    EXPECT_TRUE(fs::exists("vuota/index.html"));
}

TEST(Html, ARunReplacesItsOwnCatalogueWhole)
{
    ScratchDir dir;
    writeFile("invio.dat", catalogueOf(12));
    ASSERT_EQ(run("html --out web").status, 0) << readFile("udtool.err");
    // Fewer units than before, so pages 3 to 11 of the first run must disappear; writing over the
    // old folder would leave them.
    writeFile("invio.dat", catalogueOf(3));
    // The trailing slash names the same folder, and the second run must know it as its own.
    ASSERT_EQ(run("html --out web/").status, 0) << readFile("udtool.err");
    std::set<std::string> names;
    for (const auto &[name, bytes] : filesUnder("web"))
        names.insert(name);
    // .udtool-html is the mark by which a later run knows the folder as made by html.
    EXPECT_EQ(names, (std::set<std::string>{".udtool-html", "index.html", "ricerca.js", "unita/000/unita-0.html",
                                            "unita/000/unita-1.html", "unita/000/unita-2.html"}));
    // Nothing but the input, the message file and web is left, so neither a hidden folder nor the
    // lock file outlives a run.
    EXPECT_EQ(entriesOf("."), (std::vector<std::string>{"invio.dat", "udtool.err", "web"}));
    EXPECT_NE(readFile("web/index.html").find("3 unità"), std::string::npos);
}

TEST(Html, AFailedRunLeavesThePreviousCatalogueAndNamesTheFolder)
{
#ifdef _WIN32
    GTEST_SKIP() << "this system has no per-process file-size limit";
#else
    ScratchDir dir;
    writeFile("catalogo.dat", catalogueOf(5));
    ASSERT_EQ(run("html --out web catalogo.dat").status, 0);
    const auto before = filesUnder("web");
    // The disk fills up before the first page is whole.
    const ToolRun r = runLimited(std::string(UDTOOL) + " html --out web catalogo.dat", 100);
    EXPECT_EQ(r.status, 2);
    const std::string &said = r.out;
    EXPECT_NE(said.find("udtool: web: catalogo web non scritto, la cartella resta com'era: disco pieno"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("catalogo.dat"), std::string::npos) << said;
    EXPECT_EQ(filesUnder("web"), before);
    EXPECT_EQ(entriesOf("."), (std::vector<std::string>{"catalogo.dat", "udtool.err", "web"}));
#endif
}

TEST(Html, PagesLieInFoldersOfAtMostAThousandAndTheIndexFindsThemAll)
{
    ScratchDir dir;
    // 2500 units fill unita/000 and unita/001 with a thousand pages each and put the last 500 in
    // unita/002.
    writeFile("invio.dat", catalogueOf(2500));
    ASSERT_EQ(run("html --out web").status, 0) << readFile("udtool.err");
    for (const auto &entry : fs::recursive_directory_iterator("web")) {
        if (entry.is_directory()) {
            EXPECT_LE(std::distance(fs::directory_iterator(entry.path()), fs::directory_iterator{}), 1000)
                << entry.path();
        }
    }
    // The index lists its first 200 units and holds every unit's texts for
    // its search, which links unit k to unita/NNN/unita-k.html as below.
    const std::string index = readFile("web/index.html");
    const std::regex link("<a href=\"([^\"]+)\">([^<]+)</a>");
    std::vector<std::string> listed;
    for (auto it = std::sregex_iterator(index.begin(), index.end(), link); it != std::sregex_iterator(); ++it)
        listed.push_back((*it)[1].str() + " " + (*it)[2].str());
    ASSERT_EQ(listed.size(), 200u);
    // ricerca.js: a script setting catalogoUnita to the count and one string,
    // each unit's title, area, ability and class, each text ended by a \n.
    const std::string script = readFile("web/ricerca.js");
    const std::string open = "var catalogoUnita = {unita: 2500, testi: ";
    ASSERT_EQ(script.rfind(open, 0), 0u) << script.substr(0, 100);
    // The text between the opening and these three closing characters is a JSON string, so a JSON
    // parser can read the data without running the script.
    ASSERT_EQ(script.substr(script.size() - 3), "};\n");
    const std::string texts = nlohmann::json::parse(script.substr(open.size(), script.size() - 3 - open.size()));
    std::vector<std::string> data;
    // Takes each text up to its \n. As the \n ends a text and does not merely part two, empty
    // texts are kept, and with four for each unit those of unit k start at 4 * k.
    for (std::size_t at = 0, end; (end = texts.find('\n', at)) != std::string::npos; at = end + 1)
        data.push_back(texts.substr(at, end - at));
    ASSERT_EQ(data.size(), 4u * 2500);
    for (int k = 0; k < 2500; ++k) {
        char path[40];
        // Unit 1234 gives unita/001/unita-1234.html: the folder is the number divided by a
        // thousand, in three digits, while the page number has no leading zeros.
        std::snprintf(path, sizeof path, "unita/%03d/unita-%d.html", k / 1000, k);
        const std::string title = "Unità " + std::to_string(k);
        if (k < 200) {
            EXPECT_EQ(listed[static_cast<std::size_t>(k)], path + (" " + title));
        }
        EXPECT_EQ(data[4 * static_cast<std::size_t>(k)], title);
        const fs::path page = fs::path("web") / path;
        ASSERT_TRUE(fs::exists(page)) << page;
        const std::string text = readFile(page.string());
        EXPECT_NE(text.find("<h1>" + title + "</h1>"), std::string::npos) << page;
        // The way back from the page leads to the index.
        const std::string back = "<nav><a href=\"";
        const std::size_t at = text.find(back) + back.size();
        // The link is relative, so it is joined to the page's own folder; equivalent then asks the
        // disk whether both paths are one file, whatever their spelling.
        EXPECT_TRUE(fs::equivalent(page.parent_path() / text.substr(at, text.find('"', at) - at), "web/index.html"))
            << page;
    }
}

// A folder html made is replaced whole, so a run refuses, changing nothing,
// while the folder holds the catalogue itself (by whatever path it is named)
// or anything html does not write.
struct KeptCase {
    const char *name;
    std::function<void()> make; // run in a folder with the catalogue invio.dat and web, published from it
    // Put after the --out option as the catalogue to publish; empty means the default invio.dat.
    const char *catalogue;
    const char *said;
};

void PrintTo(const KeptCase &c, std::ostream *os) { *os << c.name; }

class HtmlKeeps : public ::testing::TestWithParam<KeptCase> {};

TEST_P(HtmlKeeps, WhatItDidNotWrite)
{
    ScratchDir dir;
    writeFile("invio.dat", catalogueOf(3));
    ASSERT_EQ(run("html --out web").status, 0) << readFile("udtool.err");
    // Runs after the first catalogue is published and before the state is recorded, so that what
    // it adds is part of what must be kept.
    GetParam().make();
    writeFile("udtool.err", "");
    const auto files = filesUnder("web");
    const auto entries = entriesOf(".");
    EXPECT_EQ(run(std::string("html --out web ") + GetParam().catalogue).status, 2);
    EXPECT_NE(readFile("udtool.err").find(std::string("udtool: web: ") + GetParam().said), std::string::npos)
        << readFile("udtool.err");
    EXPECT_NE(readFile("udtool.err").find("nulla è stato scritto"), std::string::npos);
    EXPECT_TRUE(filesUnder("web") == files);
    EXPECT_EQ(entriesOf("."), entries);
    EXPECT_EQ(readFile("invio.dat"), catalogueOf(3));
}

// In the second and third case the catalogue has the name of a file html writes, so the names in
// the folder alone cannot give it away. Unit 1000 belongs in unita/001, and unit 1 is written
// without a leading zero, so those pages are not html's.
const KeptCase kKeptCases[] = {
    {"the_catalogue", [] { fs::copy_file("invio.dat", "web/invio.dat"); }, "web/invio.dat",
     "il catalogo «web/invio.dat» è dentro questa cartella"},
    {"the_catalogue_named_as_a_page", [] { writeFile("web/unita/000/unita-1.html", readFile("invio.dat")); },
     "web/unita/000/unita-1.html", "il catalogo «web/unita/000/unita-1.html» è dentro questa cartella"},
#ifndef _WIN32
    {"the_catalogue_through_a_link",
     [] {
         writeFile("web/ricerca.js", readFile("invio.dat"));
         fs::create_directory_symlink("web", "collegamento");
     },
     "collegamento/ricerca.js", "il catalogo «collegamento/ricerca.js» è dentro questa cartella"},
    {"a_link_for_the_index",
     [] {
         fs::remove("web/index.html");
         fs::create_symlink("../invio.dat", "web/index.html");
     },
     "", "la cartella contiene «index.html», che udtool html non ha scritto"},
#endif
    {"a_file_of_its_own", [] { writeFile("web/note.txt", "appunti"); }, "",
     "la cartella contiene «note.txt», che udtool html non ha scritto"},
    {"a_page_in_the_wrong_folder", [] { writeFile("web/unita/000/unita-1000.html", "x"); }, "",
     "la cartella contiene «unita/000/unita-1000.html»"},
    {"a_page_numbered_otherwise", [] { writeFile("web/unita/000/unita-01.html", "x"); }, "",
     "la cartella contiene «unita/000/unita-01.html»"},
    {"a_folder_among_the_pages", [] { fs::create_directories("web/unita/foto/1"); }, "",
     "la cartella contiene «unita/foto»"},
};

INSTANTIATE_TEST_SUITE_P(Html, HtmlKeeps, ::testing::ValuesIn(kKeptCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A run killed midway leaves its hidden folder beside the target, and maybe
// its lock file. The next run removes them, and only them.
TEST(Html, ARunRemovesWhatKilledRunsLeftAndNothingElse)
{
    ScratchDir dir;
    writeFile("invio.dat", catalogueOf(3));
    ASSERT_EQ(run("html --out web").status, 0) << readFile("udtool.err");
    const std::string marker = readFile("web/.udtool-html");
    const auto folder = [](const std::string &name, const std::map<std::string, std::string> &files) {
        fs::create_directory(name);
        for (const auto &[path, bytes] : files) {
            fs::create_directories((fs::path(name) / path).parent_path());
            writeFile(name + "/" + path, bytes);
        }
    };
    const std::map<std::string, std::string> started = {{".udtool-html", marker}, {"unita/000/unita-0.html", "<!DOC"}};
    // Killed before its first file, while writing pages, while removing the
    // old catalogue; a lock file no run holds.
    folder(".web.udtool-0123abcd", {});
    folder(".web.udtool-89abcdef", started);
    // The name with .vecchia is that of an old catalogue set aside and not yet removed, so it
    // holds a whole one.
    folder(".web.udtool-fedcba98.vecchia", filesUnder("web"));
    writeFile(".web.udtool-lock", "");
    // Named otherwise, not a folder, not marked, or holding a file of
    // someone else's: kept, that file and all.
    const std::map<std::string, std::string> note = {{"note.txt", "appunti"}};
    // Nine digits where eight are due; then capitals, another target's name, and no leading dot.
    folder(".web.udtool-0123abcde", {});
    folder(".web.udtool-ABCDEF01", {});
    folder(".altro.udtool-0123abcd", {});
    folder("web.udtool-0123abcd", {});
    // The name fits, but there is no mark and a file html does not write, so the folder stays. The
    // empty one made first, with a fitting name and no mark either, is removed.
    folder(".web.udtool-01234567", note);
    writeFile(".web.udtool-76543210", "un file");
    // Marked, and holding both a page of html's and a foreign file: the page goes, the note stays,
    // and with it the mark.
    folder(".web.udtool-13579bdf", {{".udtool-html", marker}, {"index.html", "<!DOC"}, {"note.txt", "appunti"}});

    ASSERT_EQ(run("html --out web").status, 0) << readFile("udtool.err");
    EXPECT_EQ(entriesOf("."), (std::vector<std::string>{".altro.udtool-0123abcd", ".web.udtool-01234567",
                                                        ".web.udtool-0123abcde", ".web.udtool-13579bdf",
                                                        ".web.udtool-76543210", ".web.udtool-ABCDEF01", "invio.dat",
                                                        "udtool.err", "web", "web.udtool-0123abcd"}));
    EXPECT_EQ(filesUnder(".web.udtool-01234567"), note);
    EXPECT_EQ(readFile(".web.udtool-76543210"), "un file");
    EXPECT_EQ(filesUnder(".web.udtool-13579bdf"),
              (std::map<std::string, std::string>{{".udtool-html", marker}, {"note.txt", "appunti"}}));
}

// Runs on one folder take turns; one that finds another at work (here the
// test holding the turn) says so at once and changes nothing.
TEST(Html, ARunThatFindsAnotherAtWorkRefusesAndChangesNothing)
{
#ifdef _WIN32
    GTEST_SKIP() << "the turn is held here with flock";
#else
    ScratchDir dir;
    writeFile("invio.dat", catalogueOf(3));
    ASSERT_EQ(run("html --out web").status, 0) << readFile("udtool.err");
    // Five units now, so a run that went ahead against the lock would change web and show it.
    writeFile("invio.dat", catalogueOf(5));
    const int held = open(".web.udtool-lock", O_RDONLY | O_CREAT, 0600);
    ASSERT_GE(held, 0);
    // The lock belongs to this open file, so the tool, opening the lock file for itself, finds it
    // taken even though the test started it.
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    writeFile("udtool.err", "");
    const auto files = filesUnder("web");
    const auto entries = entriesOf(".");
    for (const char *out : {"web", "web/"}) {
        EXPECT_EQ(run(std::string("html --out ") + out).status, 2);
        EXPECT_EQ(readFile("udtool.err"), "udtool: " + std::string(out) +
                                              ": un'altra esecuzione di udtool html sta scrivendo questa cartella: "
                                              "nulla è stato scritto (riprovare quando avrà finito)\n");
        EXPECT_TRUE(filesUnder("web") == files);
        EXPECT_EQ(entriesOf("."), entries);
    }
    // Closing lets go of the lock. The file itself stays, and the run that follows takes it over
    // and removes it at the end.
    close(held);
    ASSERT_EQ(run("html --out web").status, 0) << readFile("udtool.err");
    EXPECT_NE(readFile("web/index.html").find("5 unità"), std::string::npos);
    EXPECT_EQ(entriesOf("."), (std::vector<std::string>{"invio.dat", "udtool.err", "web"}));
#endif
}
