// udtool replace: one unit stored in place of another.
#include "support.h"

#include <gtest/gtest.h>

#include <string>

TEST(Replace, StoresOneUnitInPlace)
{
    ScratchDir dir;
    const std::string catalogue = seed("two-records.dat");
    writeFile("invio.dat", catalogue);
    std::string json = run("export --format json").out;
    json = json.substr(json.find("{"), json.find("\n},") - json.find("{") + 2);
    json.replace(json.find("\"Uno\""), 5, "\"Primo\"");
    writeFile("unit.json", json);
    EXPECT_EQ(run("replace 1 unit.json").status, 0) << readFile("udtool.err");
    EXPECT_EQ(run("list").out, "0\tUno\n1\tPrimo\n");
    EXPECT_EQ(run("replace 2 unit.json").status, 2);
    EXPECT_EQ(readFile("udtool.err"), "udtool: L'unità da sostituire non si trova più nel file invio.dat: il file "
                                      "potrebbe essere stato modificato da un'altra copia del programma. Il "
                                      "salvataggio è stato annullato: il file non è stato modificato.\n");
}
