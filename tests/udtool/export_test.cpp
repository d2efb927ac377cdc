// udtool export: CSV for spreadsheets, and JSON that add turns back into
// the same bytes.
#include "support.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

TEST(ExportAndAdd, RestoreEveryRecordByteForByte)
{
    ScratchDir dir;
    // Blank narrative lines, a terminator with spaces, odd bytes and a marker
    // with spaces round it must all come back.
    std::string odd = seed("two-records.dat");
    odd += "\xE7 \r\n";
    // One line for each of the 43 fields. The title carries a bare LF before its CRLF, so a line
    // break without CR must survive too; fields 23 and 25 to 30 hold "0" and the rest "x".
    for (int p = 1; p <= 43; ++p)
        odd += (p == 1 ? std::string("Strano \x80\x81\x01\n") : p == 23 || (p >= 25 && p <= 30) ? "0" : "x") + "\r\n";
    odd += "\r\n  rientro\r\n \xA7\t\r\n\xA7\r\n";
    for (const std::string &catalogue : {readFile((fs::path(EXAMPLES_DIR) / "invio.dat").string()), odd}) {
        writeFile("source.dat", catalogue);
        const ToolRun exported = run("export --format json source.dat");
        ASSERT_EQ(exported.status, 0);
        writeFile("units.json", exported.out);
        // Emptied on both passes, so the comparison sees only what add rebuilt from the JSON and
        // not the units of the pass before.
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
    // The leading CRLF ties the match to the start of a row: the second record is numbered 1, as
    // numbering starts at 0.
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
    // A cell with a comma or quotes is wrapped in quotes and its own quotes are doubled: Rosso,
    // "vivo" becomes "Rosso, ""vivo""".
    const std::string start = "0,\"Rosso, \"\"vivo\"\"\",BOEE01200T,2003/04,";
    // Narrative lines are joined by a bare LF inside the quoted cell, while the row itself ends
    // with CRLF.
    const std::string end = ",\"prima riga\nseconda riga\",true\r\n";
    // Stops here on a short row, where the subtraction below would wrap round and make substr
    // throw.
    ASSERT_GE(row.size(), start.size() + end.size()) << row;
    EXPECT_EQ(row.substr(0, start.size()), start) << row;
    EXPECT_EQ(row.substr(row.size() - end.size()), end) << row;
}

namespace {

// The cells of one CSV record, quotes undone.
std::vector<std::string> csvCells(const std::string &csv, std::size_t &at)
{
    // Starting with one empty cell keeps back() valid, and makes an empty record a single empty
    // cell.
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (; at < csv.size(); ++at) {
        const char c = csv[at];
        if (quoted) {
            // Inside quotes, a doubled quote is one literal quote and both characters are
            // consumed; a single one closes the quoted part. Commas and line breaks met before
            // that are plain text.
            if (c == '"' && at + 1 < csv.size() && csv[at + 1] == '"')
                cells.back() += csv[++at];
            else if (c == '"')
                quoted = false;
            else
                cells.back() += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            cells.emplace_back();
        } else if (csv.compare(at, 2, "\r\n") == 0) {
            // Leaves the position on the next record's first character, so successive calls read
            // successive records; the break skips the loop's own increment.
            at += 2;
            break;
        } else {
            cells.back() += c;
        }
    }
    return cells;
}

// An option stored past its last choice, and the choice the program shows.
struct PastTheLast {
    // Names the option under both "campi" and "opzioni" in the JSON.
    const char *key;
    // Must match the tool's text letter for letter: it is looked up as a CSV column, again with "
    // (testo)" added, and as the term on the web page.
    const char *caption;
    const char *stored;
    const char *shown;
};

// The stored texts vary in form as well as value: a leading space, a $ or 0x prefix, and the
// largest signed 32-bit integer.
const PastTheLast kPastTheLast[] = {
    {"autoprodotto", "Autoprodotto", "2", "No"},
    {"lingua", "Lingua", " 9", "Altro"},
    {"memoria_ram", "Memoria RAM", "$7", "Superiore"},
    {"processore", "Processore", "7", "Pentium"},
    {"sistema_operativo", "Sistema ooperativo", "2147483647", "ALTRO"},
    {"categoria", "Categoria", "4", "Altro"},
    {"supporto", "Supporto", "0x10", "Hard Disk"},
};

} // namespace

// The program shows an option stored past the last choice as the last one;
// so do the exports and the web pages, from tests/data/options-past-the-last.dat.
TEST(Export, AnOptionPastTheLastIsShownAsTheLast)
{
    ScratchDir dir;
    writeFile("invio.dat", readFile(TEST_DATA_DIR "/options-past-the-last.dat"));

    const ToolRun csv = run("export --format csv");
    ASSERT_EQ(csv.status, 0) << readFile("udtool.err");
    std::size_t at = 0;
    const std::vector<std::string> header = csvCells(csv.out, at);
    const std::vector<std::string> row = csvCells(csv.out, at);
    // Equal lengths keep the lookup below within the row, since it uses a header position as the
    // row's index.
    ASSERT_EQ(row.size(), header.size());
    // A missing column yields a text naming it, so the comparison fails with a readable message
    // instead of reading past the end.
    const auto cell = [&](const std::string &name) {
        const auto column = std::find(header.begin(), header.end(), name);
        return column == header.end() ? std::string("no column ") + name : row[column - header.begin()];
    };

    const ToolRun json = run("export --format json");
    ASSERT_EQ(json.status, 0) << readFile("udtool.err");
    const nlohmann::json unit = nlohmann::json::parse(json.out).at(0);

    ASSERT_EQ(run("html --out web").status, 0) << readFile("udtool.err");
    const std::string page = readFile("web/unita/000/unita-0.html");

    for (const PastTheLast &c : kPastTheLast) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(cell(c.caption), c.stored);
        EXPECT_EQ(cell(std::string(c.caption) + " (testo)"), c.shown);
        // The exact stored text is kept in an object under "come_salvato", beside the shown choice
        // in "opzioni". The extra parentheses keep the macro from splitting its argument at the
        // comma within the braces.
        EXPECT_EQ(unit["campi"][c.key], (nlohmann::json{{"come_salvato", c.stored}}));
        EXPECT_EQ(unit["opzioni"][c.key], c.shown);
        // Caption and value are matched together, because a choice such as "Altro" belongs to more
        // than one option and could be found elsewhere on the page.
        const std::string shown = std::string("<dt>") + c.caption + "</dt><dd>" + c.shown + "</dd>";
        EXPECT_NE(page.find(shown), std::string::npos) << shown;
    }
}
