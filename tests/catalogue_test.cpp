// The catalogue as the program holds it: the titles as listed, where an
// entry of an old list stands after another copy saved, noticing that save,
// and reading a unit from a list that may be out of date.
#include "catalogue.h"
#include "recordwriter.h"
#include "scratchdir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {

std::string catalogueOf(const Lines &titles)
{
    std::string bytes;
    for (const std::string &t : titles)
        bytes += recordBytes(sampleFields(t), {"narrazione di " + t});
    return bytes;
}

// Another copy saves: a new file is renamed over the catalogue.
void anotherCopySaves(const std::string &bytes)
{
    writeFile("invio.dat.altra", bytes);
    fs::rename("invio.dat.altra", "invio.dat");
}

Lines listed(unitfile::Catalogue &catalogue)
{
    catalogue.listTitles();
    const auto titles = catalogue.titles();
    return Lines(titles->begin(), titles->end());
}

struct FollowCase {
    const char *name;
    Lines before;
    Lines after;
    std::vector<int> followed; // where each entry of before stands after
};

void PrintTo(const FollowCase &c, std::ostream *os)
{
    *os << c.name;
}

class Follow : public ::testing::TestWithParam<FollowCase> {};

} // namespace

TEST_P(Follow, AnEntryOfTheOldListIsFoundOnlyWhereItIsSure)
{
    const FollowCase &c = GetParam();
    ScratchDir dir;
    writeFile("invio.dat", catalogueOf(c.before));
    unitfile::Catalogue catalogue;
    ASSERT_EQ(listed(catalogue), c.before);
    EXPECT_FALSE(catalogue.changed());
    anotherCopySaves(catalogueOf(c.after));
    EXPECT_TRUE(catalogue.changed());
    ASSERT_EQ(listed(catalogue), c.after);
    EXPECT_FALSE(catalogue.changed());
    for (int k = 0; k < static_cast<int>(c.before.size()); ++k)
        EXPECT_EQ(catalogue.followed(k), c.followed[static_cast<std::size_t>(k)]) << "entry " << k;
    EXPECT_EQ(catalogue.followed(-1), -1);
    EXPECT_EQ(catalogue.followed(static_cast<int>(c.before.size())), -1);
}

INSTANTIATE_TEST_SUITE_P(AfterAnotherCopySaved, Follow,
                         ::testing::Values(FollowCase{"units_added", {"A", "B"}, {"A", "B", "C"}, {0, 1}},
                                           FollowCase{"a_unit_removed", {"A", "B", "C"}, {"B", "C"}, {-1, 0, 1}},
                                           FollowCase{"units_reordered", {"A", "B", "C"}, {"C", "A", "B"}, {1, 2, 0}},
                                           FollowCase{"a_title_now_twice", {"A", "B"}, {"B", "A", "B"}, {1, -1}},
                                           FollowCase{"a_title_renamed", {"A", "B"}, {"A2", "B"}, {-1, 1}},
                                           FollowCase{"everything_gone", {"A", "B"}, {}, {-1, -1}},
                                           // A title given twice is followed only while the old list
                                           // stands whole at the start of the new one.
                                           FollowCase{"twice_then_rewritten", {"A", "A"}, {"A", "A"}, {0, 1}},
                                           FollowCase{"twice_then_added_to", {"A", "A"}, {"A", "A", "B"}, {0, 1}},
                                           FollowCase{
                                               "one_of_two_renamed", {"A", "B", "A"}, {"C", "B", "A"}, {-1, 1, -1}}),
                         [](const ::testing::TestParamInfo<FollowCase> &info) { return std::string(info.param.name); });

TEST(Catalogue, NoticesEveryKindOfSaveByAnotherCopy)
{
    ScratchDir dir;
    const std::string bytes = catalogueOf({"A", "B"});
    writeFile("invio.dat", bytes);
    unitfile::Catalogue catalogue;
    EXPECT_FALSE(catalogue.changed()) << "nothing listed yet";
    listed(catalogue);
    unitfile::Unit unit;
    unit.fields = sampleFields("C");
    unitfile::writeRecord(-1, "invio.dat", unit);
    EXPECT_TRUE(catalogue.changed()) << "an append";
    listed(catalogue);
    // Rewritten in place at the same size within the same second: only the
    // fraction of the time tells (a microsecond, which every system keeps).
    const auto time = fs::last_write_time("invio.dat");
    std::string same = readFile("invio.dat");
    same[same.size() - 5] = 'x';
    writeFile("invio.dat", same);
    fs::last_write_time("invio.dat", time + std::chrono::microseconds(1));
    EXPECT_TRUE(catalogue.changed()) << "a rewrite in place";
    listed(catalogue);
    fs::remove("invio.dat");
    EXPECT_TRUE(catalogue.changed()) << "removed";
}

// The program reads the titles while it makes its windows; the listing takes
// that reading only if the file is still the one read.
TEST(Catalogue, TitlesReadAheadAreTakenOnlyForTheFileStillThere)
{
    ScratchDir dir;
    const auto aheadThen = [](const std::function<void()> &change) {
        unitfile::Catalogue catalogue;
        catalogue.readTitlesAhead();
        // Time for the reading to end before the change, as at a real start.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        change();
        return listed(catalogue);
    };
    writeFile("invio.dat", catalogueOf({"A", "B"}));
    EXPECT_EQ(aheadThen([] {}), (Lines{"A", "B"}));
    EXPECT_EQ(aheadThen([] { anotherCopySaves(catalogueOf({"C", "D", "E"})); }), (Lines{"C", "D", "E"}));
    EXPECT_EQ(aheadThen([] {
                  const auto time = fs::last_write_time("invio.dat");
                  writeFile("invio.dat", catalogueOf({"X", "Y", "Z"}));
                  fs::last_write_time("invio.dat", time + std::chrono::microseconds(1));
              }),
              (Lines{"X", "Y", "Z"}))
        << "rewritten in place at the same size";
    fs::remove("invio.dat");
    EXPECT_EQ(aheadThen([] { writeFile("invio.dat", catalogueOf({"F"})); }), (Lines{"F"})) << "missing, then written";
}

TEST(Catalogue, AUnitIsReadFromTheFileAsItIsNotAsItWasListed)
{
    ScratchDir dir;
    writeFile("invio.dat", catalogueOf({"A", "B", "C"}));
    unitfile::Catalogue catalogue;
    listed(catalogue);
    EXPECT_EQ(catalogue.readUnit(2).unit.field(1), "C");
    // A unit inserted in front moves every offset the list noted.
    anotherCopySaves(catalogueOf({"Nuova", "A", "B", "C"}));
    EXPECT_EQ(catalogue.readUnit(2).unit.field(1), "B");
    EXPECT_EQ(catalogue.readUnit(3).unit.field(1), "C");
    EXPECT_EQ(catalogue.readUnit(4).status, unitfile::RecordRead::Status::NotFound);
}

TEST(Catalogue, WorksOnItsOwnFolderWhateverTheCurrentOne)
{
    ScratchDir dir;
    fs::create_directory("altrove");
    writeFile("altrove/INVIO.DAT", catalogueOf({"A", "B"}));
    writeFile("invio.dat", catalogueOf({"Qui"}));
    unitfile::Catalogue catalogue("altrove");
    EXPECT_EQ(listed(catalogue), (Lines{"A", "B"}));
    unitfile::Unit unit;
    unit.fields = sampleFields("C");
    catalogue.save(-1, unit, nullptr);
    catalogue.save(0, unit, nullptr);
    const std::string c = recordBytes(sampleFields("C"), {});
    EXPECT_EQ(readFile("altrove/INVIO.DAT"), c + catalogueOf({"B"}) + c);
    EXPECT_TRUE(fs::exists("altrove/temp.tmp"));
    EXPECT_FALSE(fs::exists("temp.tmp"));
    EXPECT_EQ(readFile("invio.dat"), catalogueOf({"Qui"}));
}
