// udtool check: what it reports of a catalogue the program would load
// otherwise than it looks, and its status.
#include "support.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

// The fixture name serves twice: seed() gets the catalogue's bytes from it, and the name generator
// below makes the test's name from it. The other text need only occur somewhere in the output.
struct CheckCase {
    const char *fixture;
    const char *reported;
};

// GoogleTest finds this by argument-dependent lookup and prints the fixture name instead of the
// struct's raw bytes.
void PrintTo(const CheckCase &c, std::ostream *os)
{
    *os << c.fixture;
}

class Check : public ::testing::TestWithParam<CheckCase> {};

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
        // GoogleTest allows only letters, digits and underscores here, so "lf-only.dat" becomes
        // "lf_only_dat". Fixtures differing only in punctuation would clash. The cast matters
        // because isalnum is undefined for negative char values.
        std::string name = info.param.fixture;
        for (char &c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(Check, ASoundCatalogueAndAMissingOne)
{
    ScratchDir dir;
    writeFile("invio.dat", readFile((fs::path(EXAMPLES_DIR) / "invio.dat").string()));
    ToolRun r = run("check");
    EXPECT_EQ(r.status, 0) << r.out;
    // The whole output is compared, so even one extra warning fails.
    EXPECT_EQ(r.out, "nessun problema trovato\n");
    // A catalogue that cannot be opened gives 2, apart from the 1 for problems found.
    fs::remove("invio.dat");
    r = run("check");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(readFile("udtool.err").find("File not found"), std::string::npos);
}
