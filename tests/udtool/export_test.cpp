// udtool export: CSV for spreadsheets, and JSON that add turns back into
// the same bytes.
#include "support.h"

#include <gtest/gtest.h>

#include <string>

TEST(ExportAndAdd, RestoreEveryRecordByteForByte)
{
    ScratchDir dir;
    // Blank narrative lines, a terminator with spaces, odd bytes and a marker
    // with spaces round it must all come back.
    std::string odd = seed("two-records.dat");
    odd += "\xE7 \r\n";
    for (int p = 1; p <= 43; ++p)
        odd += (p == 1 ? std::string("Strano \x80\x81\x01\n") : p == 23 || (p >= 25 && p <= 30) ? "0" : "x") + "\r\n";
    odd += "\r\n  rientro\r\n \xA7\t\r\n\xA7\r\n";
    for (const std::string &catalogue : {readFile((fs::path(EXAMPLES_DIR) / "invio.dat").string()), odd}) {
        writeFile("source.dat", catalogue);
        const ToolRun exported = run("export --format json source.dat");
        ASSERT_EQ(exported.status, 0);
        writeFile("units.json", exported.out);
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
    const std::string start = "0,\"Rosso, \"\"vivo\"\"\",BOEE01200T,2003/04,";
    const std::string end = ",\"prima riga\nseconda riga\",true\r\n";
    ASSERT_GE(row.size(), start.size() + end.size()) << row;
    EXPECT_EQ(row.substr(0, start.size()), start) << row;
    EXPECT_EQ(row.substr(row.size() - end.size()), end) << row;
}
