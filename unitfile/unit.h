#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "unitformat.h"

namespace unitfile {

// One teaching unit as its lines stand in the catalogue: the marker line, the
// field lines (positions 1..43), the narrative lines and the terminator line.
// Readers fill it with the lines as read; the writer stores it.
struct Unit {
    std::string marker = std::string(1, kMarker);
    // Position p at fields[p - 1]; a record cut short holds fewer.
    std::vector<std::string> fields;
    // Every narrative line as stored, those the program does not show included.
    std::vector<std::string> narrative;
    // Empty when the record ends without one.
    std::string terminator = std::string(1, kTerminator);

    // The value at position p (1..43); empty past the lines the record holds.
    const std::string &field(int p) const;
    // The value at position p, making room for it.
    std::string &field(int p);

    // All 43 field lines and a terminator were read.
    bool complete() const;
};

// Whether the program shows a narrative line: not one whose trimmed text is
// the terminator byte (though it holds other bytes too).
inline bool shownInNarrative(std::string_view line)
{
    return !isTerminator(line);
}

// The narrative as the program shows it: views of the unit's lines.
std::vector<std::string_view> shownNarrative(const Unit &unit);

} // namespace unitfile
