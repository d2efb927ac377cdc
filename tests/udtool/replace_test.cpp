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
    EXPECT_NE(readFile("udtool.err").find("l'unità 2 non è nel catalogo"), std::string::npos);
}
