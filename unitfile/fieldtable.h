#pragma once

#include <array>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "unitformat.h"

namespace unitfile {

enum class FieldWindow { Main, Software };
enum class FieldEncoding { Text, Masked, Option, Flag };

// One line of a unit record: where its value lives on screen and how it is
// stored. Labels and option texts are UTF-8, as shown to the user.
struct FieldSpec {
    int position;              // 1..43, the line after the marker
    FieldWindow window;
    const char *control;       // the object name of the control holding it
    const char *label;         // the caption shown next to or around it
    FieldEncoding encoding;
    int width = 0;             // positions of a masked box
    std::vector<const char *> options = {}; // option texts of an option group
};

// The 43 positions in file order; fieldTable()[p - 1] is position p.
const std::array<FieldSpec, kFieldCount> &fieldTable();

} // namespace unitfile
