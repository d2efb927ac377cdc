// The search text of a catalogue finds a word wherever it lies in a field or
// narrative line, as a plain look through every line finds it: at the start
// or end of a line, of a unit, of the whole text, and across the blocks the
// search reads at once.
#include "scratchdir.h"
#include "searchfold.h"
#include "searchtext.h"

#include <gtest/gtest.h>

#include <random>

namespace {

std::string folded(const std::string &bytes)
{
    std::string out;
    searchfold::appendFolded(bytes, out);
    return out;
}

// The units a plain look finds: every word in some text field or line.
std::vector<int> lookThrough(const std::vector<std::vector<std::string>> &units, const std::vector<std::string> &words)
{
    std::vector<int> found;
    for (std::size_t k = 0; k < units.size(); ++k) {
        bool all = !words.empty();
        for (const std::string &word : words) {
            bool here = false;
            for (const std::string &line : units[k])
                here = here || folded(line).find(word) != std::string::npos;
            all = all && here;
        }
        if (all)
            found.push_back(static_cast<int>(k));
    }
    return found;
}

} // namespace

TEST(SearchText, FindsWhatALookThroughEveryLineFinds)
{
    ScratchDir dir;
    std::mt19937 random(17);
    const std::vector<std::string> syllables = {"ca", "sa", "t\xE0", "re", "PO", "lu", "mi", "\xC8", "no", "x"};
    const auto word = [&] {
        std::string w;
        for (int i = std::uniform_int_distribution<int>(1, 6)(random); i > 0; --i)
            w += syllables[std::uniform_int_distribution<std::size_t>(0, syllables.size() - 1)(random)];
        return w;
    };
    const auto text = [&](int words) {
        std::string t;
        for (int i = 0; i < words; ++i)
            t += (i ? " " : "") + word();
        return t;
    };
    std::string catalogue;
    std::vector<std::vector<std::string>> units; // the lines a search looks in: text fields and narrative
    for (int k = 0; k < 60; ++k) {
        std::vector<std::string> fields = sampleFields(text(3));
        for (int p : {2, 5, 6, 8, 21, 24, 40, 43})
            fields[static_cast<std::size_t>(p - 1)] = text(std::uniform_int_distribution<int>(0, 4)(random));
        std::vector<std::string> narrative;
        for (int i = std::uniform_int_distribution<int>(0, 5)(random); i > 0; --i)
            narrative.push_back(text(std::uniform_int_distribution<int>(0, 40)(random)));
        catalogue += recordBytes(fields, narrative);
        std::vector<std::string> lines;
        for (int p : {1, 2, 5, 6, 8, 21, 24, 40, 43})
            lines.push_back(fields[static_cast<std::size_t>(p - 1)]);
        lines.insert(lines.end(), narrative.begin(), narrative.end());
        units.push_back(lines);
    }
    writeFile("invio.dat", catalogue);
    const unitfile::SearchText search("invio.dat");
    ASSERT_EQ(search.unitCount(), 60);

    unitfile::SearchText::WordUnits last;
    int found = 0;
    for (int i = 0; i < 400; ++i) {
        std::vector<std::string> words;
        for (int n = std::uniform_int_distribution<int>(1, 3)(random); n > 0; --n)
            words.push_back(folded(word()));
        const std::vector<int> expected = lookThrough(units, words);
        EXPECT_EQ(search.find(words), expected);
        // Typed on from the search before, or started afresh, the result is the same.
        EXPECT_EQ(search.find(words, last), expected);
        found += !expected.empty();
    }
    EXPECT_GT(found, 50); // the searches found something often enough to mean something
}

TEST(SearchText, AWordNeverSpansTwoFieldsOrUnits)
{
    ScratchDir dir;
    std::vector<std::string> fields = sampleFields("fine");
    fields[1] = "inizio";
    writeFile("invio.dat", recordBytes(fields, {"ultima"}) + recordBytes(sampleFields("prima"), {}));
    const unitfile::SearchText search("invio.dat");
    EXPECT_EQ(search.find({"fine"}), std::vector<int>{0});
    EXPECT_TRUE(search.find({"fineinizio"}).empty());
    EXPECT_TRUE(search.find({"ultimaprima"}).empty());
    EXPECT_EQ(search.find({"ultima"}), std::vector<int>{0});
    EXPECT_EQ(search.foundIn(0, {"inizio", "ultima"}), 2);
    EXPECT_EQ(search.foundIn(0, {"ultima"}), 0);
}
