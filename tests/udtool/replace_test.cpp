// udtool replace: one unit stored in place of another.
#include "support.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

TEST(Replace, StoresOneUnitInPlace)
{
    ScratchDir dir;
    const std::string catalogue = seed("two-records.dat");
    writeFile("invio.dat", catalogue);
    std::string json = run("export --format json").out;
    // The export is a JSON array in which a unit closes with a brace at the start of a line.
    // Adding 2 to the place of "\n}," keeps the line end and the brace and drops the comma; the
    // search needs a second unit after the first.
    json = json.substr(json.find("{"), json.find("\n},") - json.find("{") + 2);
    json.replace(json.find("\"Uno\""), 5, "\"Primo\"");
    writeFile("unit.json", json);
    EXPECT_EQ(run("replace 1 unit.json").status, 0) << readFile("udtool.err");
    EXPECT_EQ(run("list").out, "0\tUno\n1\tPrimo\n");
    // Units count from 0, so 2 is the first number past the end of a catalogue of two.
    EXPECT_EQ(run("replace 2 unit.json").status, 2);
    EXPECT_EQ(readFile("udtool.err"), "udtool: L'unità da sostituire non si trova più nel file invio.dat: il file "
                                      "potrebbe essere stato modificato da un'altra copia del programma. Il "
                                      "salvataggio è stato annullato: il file non è stato modificato.\n");
}

// replace takes one unit, no fewer and no more, and changes nothing else.
TEST(Replace, TakesOneUnitExactly)
{
    ScratchDir dir;
    const std::string catalogue = seed("two-records.dat");
    writeFile("invio.dat", catalogue);
    const std::string unit = firstUnit(run("export --format json").out);
    const std::pair<std::string, std::string> cases[] = {
        {"[]", "udtool: unit.json: nessuna unità\n"},
        {"[" + unit + ", " + unit + "]", "udtool: unit.json: per sostituire serve una sola unità\n"},
    };
    // No unit and two units lie on either side of the one that replace needs; the catalogue is
    // compared byte for byte after each.
    for (const auto &[json, said] : cases) {
        writeFile("unit.json", json);
        EXPECT_EQ(run("replace 1 unit.json").status, 2) << json;
        EXPECT_EQ(readFile("udtool.err"), said);
        EXPECT_EQ(readFile("invio.dat"), catalogue);
    }
}

// A unit without its terminator is replaced by one that has it, and the
// tool says so.
TEST(Replace, AnIncompleteUnitReplacedIsClosedAndSaid)
{
    ScratchDir dir;
    const std::string first = recordBytes(sampleFields("Uno"), {"a"});
    std::string open = recordBytes(sampleFields("Due"), {"b"});
    // In the catalogue § is the single byte \xA7, so with CR and LF the terminator takes three
    // bytes.
    open.resize(open.size() - 3); // without "§\r\n"
    writeFile("invio.dat", first + open);
    const std::string unit = firstUnit(run("export --format json").out);
    writeFile("unit.json", unit);
    EXPECT_EQ(run("replace 1 unit.json").status, 0) << readFile("udtool.err");
    EXPECT_EQ(readFile("udtool.err"), "udtool: l'unità 1 sostituita era incompleta; la nuova è stata chiusa con §\n");
    // The open unit gives way to the whole of the first record, terminator included, so the file
    // ends as two identical records.
    EXPECT_EQ(readFile("invio.dat"), first + first);
}
