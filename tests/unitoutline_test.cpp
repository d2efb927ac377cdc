// The outline of a unit's page, which the printed page and the web page
// draw: what each page picks from differently is carried, not decided.
#include "fieldtable.h"
#include "unitoutline.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using unitfile::OutlineKind;
using unitfile::OutlineSection;

// A complete unit with every field blank.
unitfile::Unit blankUnit()
{
    unitfile::Unit unit;
    unit.fields.assign(unitfile::kFieldCount, "");
    return unit;
}

// Moved in whole: assigning a literal into the line trips GCC 12's -Wrestrict
// at -O3 (bug 105329).
void setField(unitfile::Unit &unit, const char *key, std::string value)
{
    unit.field(unitfile::fieldByKey(key)->position) = std::move(value);
}

const OutlineSection &sectionOf(const unitfile::UnitOutline &outline, OutlineKind kind, const char *heading)
{
    for (const OutlineSection &section : outline.sections) {
        if (section.kind == kind && std::string(section.heading) == heading)
            return section;
    }
    throw std::runtime_error(std::string("no section ") + heading);
}

} // namespace

// The printed page prints every narrative line, the web page only those
// the program shows; the outline keeps them all and says which.
TEST(UnitOutline, KeepsEveryNarrativeLineAndSaysWhichTheProgramShows)
{
    unitfile::Unit unit = blankUnit();
    unit.narrative = {"Abbiamo contato", " \xA7 ", "", "gi\xF9"};
    const unitfile::UnitOutline outline = unitfile::unitOutline(unit);
    const auto &lines = sectionOf(outline, OutlineKind::Narrative, unitfile::kNarrativeCaption).lines;
    ASSERT_EQ(lines.size(), 4u);
    const std::vector<std::pair<std::string, bool>> expected = {
        {"Abbiamo contato", true}, {" \xC2\xA7 ", false}, {"", true}, {"gi\xC3\xB9", true}};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].text, expected[i].first) << i;
        EXPECT_EQ(lines[i].shown, expected[i].second) << i;
    }
}

// A timing row holds the hours and minutes filled in, with only the spaces
// around taken off: the printed page trims tabs too, the web page does not.
TEST(UnitOutline, TimingRowsHoldTheAmountsFilledIn)
{
    struct Case {
        const char *hours, *minutes, *shown;
    };
    const Case cases[] = {
        {"1", "30", "ore 1|minuti 30|"}, {" 2", " ", "ore 2|"}, {"  ", "5 ", "minuti 5|"},
        {"\t", "", "ore \t|"},           {"", "", ""},
    };
    for (const Case &c : cases) {
        unitfile::Unit unit = blankUnit();
        setField(unit, "giornaliera_ore", c.hours);
        setField(unit, "giornaliera_minuti", c.minutes);
        const unitfile::UnitOutline outline = unitfile::unitOutline(unit);
        const auto &row = sectionOf(outline, OutlineKind::Fields, "Tempi").rows.at(0);
        EXPECT_STREQ(row.caption, "Scansione giornaliera");
        EXPECT_TRUE(row.timing);
        std::string shown;
        for (const unitfile::OutlineAmount &amount : row.amounts)
            shown += std::string(amount.word) + " " + amount.value + "|";
        EXPECT_EQ(shown, c.shown) << "hours \"" << c.hours << "\", minutes \"" << c.minutes << "\"";
    }
}

TEST(UnitOutline, ABlankTitleAndNoDeviceHaveTheirPlaceholders)
{
    unitfile::Unit unit = blankUnit();
    setField(unit, "titolo", "   ");
    const unitfile::UnitOutline blank = unitfile::unitOutline(unit);
    EXPECT_EQ(blank.title, unitfile::kUntitled);
    const auto &none = sectionOf(blank, OutlineKind::Items, "Dispositivi essenziali").rows;
    ASSERT_EQ(none.size(), 1u);
    EXPECT_STREQ(none[0].caption, unitfile::kNoDevices);

    setField(unit, "titolo", " Le monete ");
    setField(unit, "stampante", "T");
    setField(unit, "microfono", "T");
    setField(unit, "fotocamera", "t"); // only T is ticked
    const unitfile::UnitOutline filled = unitfile::unitOutline(unit);
    EXPECT_EQ(filled.title, "Le monete");
    const auto &ticked = sectionOf(filled, OutlineKind::Items, "Dispositivi essenziali").rows;
    ASSERT_EQ(ticked.size(), 2u);
    EXPECT_STREQ(ticked[0].caption, "Stampante");
    EXPECT_STREQ(ticked[1].caption, "Microfono");
}
