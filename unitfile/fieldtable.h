#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "unitformat.h"

namespace unitfile {

enum class FieldEncoding { Text, Masked, Option, Flag };

// The caption of a unit's narrative, wherever it is shown, printed or published.
inline constexpr const char *kNarrativeCaption = "Narrazione descrittiva";
// The caption over the place a search found a unit's words.
inline constexpr const char *kFoundInCaption = "Trovato in";
// What stands for a unit without a title in lists and pages.
inline constexpr const char *kUntitled = "(senza titolo)";

// The title's field: the line right after the marker, the one the title list
// shows and the program finds units by.
inline constexpr int kTitlePosition = 1;

// The parts of a unit that its fields are shown and printed under.
enum class FieldSection { Title, School, Pupil, Teaching, Timing, Software, Devices, Commercial };

// One line of a unit record: what it means and how it is stored. Texts are
// UTF-8, as shown to the user.
struct FieldSpec {
    int position;      // 1..43, the line after the marker
    const char *key;   // the name code refers to it by
    const char *label; // the caption shown next to or around its control
    const char *name;  // unique among the fields; the name exports use
    FieldEncoding encoding;
    FieldSection section;
    int width = 0;                          // positions of a masked box
    std::vector<const char *> options = {}; // option texts of an option group
};

// The 43 positions in file order; fieldTable()[p - 1] is position p.
const std::array<FieldSpec, kFieldCount> &fieldTable();

// Position p (1..43); throws std::out_of_range for any other.
const FieldSpec &field(int position);

// The field of that key, or nullptr.
const FieldSpec *fieldByKey(std::string_view key);

// The positions stored with that encoding, in file order.
const std::vector<int> &positionsOf(FieldEncoding encoding);

// A row of a unit's timing, as the window, the printed page and the web page
// show it: its caption, and the fields of its hours and minutes (nullptr
// for minutes the file never stores).
struct TimingRow {
    const char *caption;
    const char *hoursKey;
    const char *minutesKey;
};
const std::array<TimingRow, 3> &timingRows();

// A column of the web catalogue's index: the field it shows and the caption
// over it. The title comes first; the search looks in every column.
struct IndexColumn {
    const char *key;
    const char *caption;
};
const std::array<IndexColumn, 4> &indexColumns();

// The heading a section is shown under ("" for the title).
const char *sectionHeading(FieldSection section);

// The option an option line selects when it is a number as Save writes it:
// -1 for none, or the index of one of the group's options.
bool plainOption(const FieldSpec &f, std::string_view line, int &value);

// The text of an option line for the field's group: the option it selects
// as the program loads it (an index past the last selects the last), or ""
// when it selects none or is not a number.
std::string_view optionText(const FieldSpec &f, std::string_view line);

// The same for position p's group.
inline std::string_view optionText(int position, std::string_view line)
{
    return optionText(field(position), line);
}

// The caption of a place in a unit, as a search names where it found a
// word: field position p (1..43) by its caption, 0 the narrative.
std::string placeCaption(int place);

} // namespace unitfile
