// udtool add: units stored all or none, from any input however it is laid
// out, and refusals that name the place and leave the catalogue untouched.
#include "support.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#endif

struct RefusalCase {
    const char *name;
    const char *json; // one unit; "@" stands for the fields of a valid unit
    const char *said;
};

void PrintTo(const RefusalCase &c, std::ostream *os)
{
    *os << c.name;
}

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

INSTANTIATE_TEST_SUITE_P(Units, Refusal,
                         ::testing::Values(RefusalCase{"damaged_json", "{\"campi\": ", "il JSON non è valido"},
                                           RefusalCase{"unknown_field", "{\"campi\": {\"Colore\": \"rosso\"}}",
                                                       "campo sconosciuto «Colore»"},
                                           RefusalCase{"missing_field", "{\"campi\": {\"titolo\": \"x\"}}",
                                                       "manca il campo «codice_scuola»"},
                                           RefusalCase{"unknown_entry", "[@, {\"extra\": 1}]",
                                                       "voce sconosciuta «extra»"},
                                           RefusalCase{"no_units", "[]", "udtool: unit.json: nessuna unità\n"}),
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

// Saves the catalogue itself refuses: exit status 2, the reason and that
// nothing changed, and the catalogue as it was.
TEST(Refusal, ASaveTheCatalogueRefusesEndsWithTwoAndSaysWhy)
{
    ScratchDir dir;
    const std::string catalogue = seed("two-records.dat");
    writeFile("invio.dat", catalogue);
    writeFile("unit.json", firstUnit(run("export --format json").out));
    const std::size_t second = catalogue.find("\xE7", 1);
    const struct {
        const char *name;
        std::string bytes;
        const char *call;
        const char *said;
    } cases[] = {
        {"Ctrl-Z at the first byte", "\x1A" + catalogue, "add unit.json",
         "Il file invio.dat contiene un segno di fine file (Ctrl+Z) prima della sua fine"},
        {"Ctrl-Z between records", catalogue.substr(0, second) + "\x1A\r\n" + catalogue.substr(second), "add unit.json",
         "Il file invio.dat contiene un segno di fine file (Ctrl+Z) prima della sua fine"},
        {"a unit that is not there", catalogue, "replace 7 unit.json",
         "L'unità da sostituire non si trova più nel file invio.dat"},
    };
    for (const auto &c : cases) {
        writeFile("invio.dat", c.bytes);
        EXPECT_EQ(run(c.call).status, 2) << c.name;
        const std::string said = readFile("udtool.err");
        EXPECT_EQ(said.rfind(std::string("udtool: ") + c.said, 0), 0u) << c.name << ": " << said;
        EXPECT_NE(said.find("il file non è stato modificato.\n"), std::string::npos) << c.name;
        EXPECT_EQ(readFile("invio.dat"), c.bytes) << c.name;
    }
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
    const std::string catalogue = catalogueOf(kUnits, {"uno\nLF", "due\nLF", "tre"});
    writeFile("source.dat", catalogue);
    const ToolRun exported = run("export --format json source.dat");
    ASSERT_EQ(exported.status, 0);
    ASSERT_GT(exported.out.size(), std::size_t{8} << 20) << "large enough to be read in parts";
    ASSERT_NE(exported.out.find("},\n  {\"come_salvato\""), std::string::npos);

    const nlohmann::json units = nlohmann::json::parse(exported.out);
    std::string unitPerLine = "[";
    for (std::size_t i = 0; i < units.size(); ++i)
        unitPerLine += (i ? ",\n" : "\n") + units[i].dump();
    unitPerLine += "\n]";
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
        EXPECT_TRUE(readFile("invio.dat") == catalogue);
    }

    // A fault far into the text is named by its unit and line as a reader
    // from the start names it, and nothing is stored.
    for (const int bad : {kUnits / 4, kUnits / 2 + 7, kUnits - 1}) {
        SCOPED_TRACE(bad);
        std::string json = exported.out;
        const std::size_t unit = json.find("\"numero\": " + std::to_string(bad) + ",");
        const std::size_t classe = json.find("\"classe\": ", unit);
        json.replace(classe, json.find(',', classe) - classe, "\"classe\": 7");
        const auto line = std::count(json.begin(), json.begin() + static_cast<std::ptrdiff_t>(classe), '\n') + 1;
        writeFile("units.json", json);
        writeFile("invio.dat", "");
        EXPECT_EQ(run("add units.json").status, 2);
        const std::string said = readFile("udtool.err");
        EXPECT_NE(said.find("unità " + std::to_string(bad) + " (riga " + std::to_string(line) + ", "),
                  std::string::npos)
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
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    const std::string tool = UDTOOL;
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
    const std::string unfinished = bom + run2 + "[" + unit + "," + run1;
    const std::string second = "[" + unit + ",\n" + run2 + unit + run1 + "," + run2 + "7]";
    // A unit is placed where its item starts, just after the comma.
    const std::size_t third = second.rfind(',') + 1;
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
    EXPECT_EQ(readFile("udtool.err"),
              "udtool: units.json: unità 2 (" + placeOf(second, third) + "): ogni unità deve essere un oggetto JSON\n");
    EXPECT_EQ(readFile("invio.dat"), catalogue);
    // And a units file with runs everywhere white space may be is taken.
    std::string spread = run1 + "[" + run2;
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
    const Case cases[] = {
        {"cat units.json; " + spaces, ""},
        {lineEnds + "; cat units.json", ""},
        {"cat units.json; " + spaces + "; printf x", "riga " + std::to_string(next) + ", colonna " +
                                                         std::to_string(kInputs + 1) +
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

// A string that is not strict UTF-8 is refused where its bad character
// starts, whatever it would stand for: an overlong form, a surrogate, a code
// point past U+10FFFF, a sequence the closing quote cuts short.
TEST(Add, TextThatIsNotStrictUtf8IsRefusedWhereItStarts)
{
    ScratchDir dir;
    const std::string catalogue = seed("two-records.dat");
    writeFile("invio.dat", catalogue);
    const std::pair<const char *, std::string> cases[] = {
        {"overlong NUL", "\xC0\x80"},  {"overlong e-grave", "\xE0\x83\xA8"},
        {"surrogate", "\xED\xA0\x80"}, {"past U+10FFFF", "\xF4\x90\x80\x80"},
        {"cut short", "\xE2\x82"},
    };
    for (const auto &[name, bad] : cases) {
        SCOPED_TRACE(name);
        std::string json = "[\n {\"campi\": {\n  \"titolo\": \"Caff";
        json += bad;
        json += "\"}}\n]\n";
        writeFile("units.json", json);
        EXPECT_EQ(run("add units.json").status, 2);
        std::string said = "udtool: units.json: il JSON non è valido (";
        said += placeOf(json, json.find(bad));
        said += ": il testo non è UTF-8 valido)\n";
        EXPECT_EQ(readFile("udtool.err"), said);
        EXPECT_EQ(readFile("invio.dat"), catalogue);
    }
}
