// udtool's whole output for whole catalogues, compared byte for byte with
// files kept under tests/data/golden: the sample catalogue, and a damaged
// one holding what check knows how to report.
//
// When a change of output is meant, run this program with
// ORBELO_WRITE_GOLDEN=1 to write the files instead of comparing them, then
// read the differences before committing them: they are the change.
#include "support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

struct GoldenCase {
    const char *name;
    const char *catalogue; // copied to invio.dat, so that messages name no folder
    const char *arguments;
    const char *golden; // under tests/data/golden
    int status;
};

void PrintTo(const GoldenCase &c, std::ostream *os)
{
    *os << c.name;
}

class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, OutputIsTheStoredOne)
{
    const GoldenCase &c = GetParam();
    const std::string catalogue = readFile(c.catalogue);
    ASSERT_FALSE(catalogue.empty()) << c.catalogue;
    ScratchDir dir;
    writeFile("invio.dat", catalogue);
    const ToolRun r = run(c.arguments);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(readFile("udtool.err"), "");
    const std::string golden = (fs::path(GOLDEN_DIR) / c.golden).string();
    if (const char *write = std::getenv("ORBELO_WRITE_GOLDEN"); write && *write) {
        writeFile(golden, r.out);
        GTEST_SKIP() << "wrote " << golden;
    }
    ASSERT_TRUE(fs::exists(golden)) << golden;
    // Compared as one string, so that a difference shows where it starts.
    EXPECT_EQ(r.out, readFile(golden)) << golden;
}

constexpr const char *kSample = EXAMPLES_DIR "/invio.dat";
constexpr const char *kDamaged = TEST_DATA_DIR "/damaged-catalogue.dat";

const GoldenCase kGoldenCases[] = {
    {"sample_check", kSample, "check", "sample.check.txt", 0},
    {"sample_list", kSample, "list", "sample.list.txt", 0},
    {"sample_export_csv", kSample, "export --format csv", "sample.export.csv", 0},
    {"sample_export_json", kSample, "export --format json", "sample.export.json", 0},
    {"damaged_check", kDamaged, "check", "damaged.check.txt", 1},
    {"damaged_list", kDamaged, "list", "damaged.list.txt", 0},
    {"damaged_export_csv", kDamaged, "export --format csv", "damaged.export.csv", 0},
    {"damaged_export_json", kDamaged, "export --format json", "damaged.export.json", 0},
};

INSTANTIATE_TEST_SUITE_P(Catalogues, Golden, ::testing::ValuesIn(kGoldenCases),
                         [](const auto &info) { return std::string(info.param.name); });
