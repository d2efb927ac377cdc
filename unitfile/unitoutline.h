#pragma once

#include "unit.h"

#include <string>
#include <vector>

// A unit as a reader sees it, whatever it is drawn on: its title, then its
// fields under the headings of their sections (school, pupil, the unit,
// timing, narrative, software, essential devices, commercial data). The
// printed page and the web catalogue's unit page both draw this outline.
// Texts are UTF-8; values are left unescaped for the page to escape its way.
namespace unitfile {

// What the devices section lists when no device is ticked.
inline constexpr const char *kNoDevices = "nessuno";

// One amount of a timing row: its word ("ore", "minuti") and its value.
struct OutlineAmount {
    const char *word;
    std::string value;
};

struct OutlineRow {
    const char *caption; // a text of the field table, never freed
    // A field as a reader wants it: options by their text, the spaces around
    // taken off; "" when not filled in.
    std::string value;
    // A timing row has no value but its hours and minutes, those filled in,
    // in that order.
    bool timing = false;
    std::vector<OutlineAmount> amounts = {};
};

// A narrative line as stored, and whether the program shows it: the printed
// page keeps every line, the web page only those shown.
struct OutlineLine {
    std::string text;
    bool shown;
};

enum class OutlineKind {
    Fields,    // rows of a caption and a value
    Narrative, // lines
    Items,     // a list of the rows' captions
};

struct OutlineSection {
    OutlineKind kind;
    const char *heading;
    std::vector<OutlineRow> rows;
    std::vector<OutlineLine> lines;
};

struct UnitOutline {
    // The title with the spaces around taken off, or kUntitled when blank.
    std::string title;
    // Whether the record holds all its lines.
    bool complete;
    std::vector<OutlineSection> sections;
};

UnitOutline unitOutline(const Unit &unit);

// The value of position p as the outline shows it (see OutlineRow::value).
std::string shownValue(const Unit &unit, int position);

} // namespace unitfile
