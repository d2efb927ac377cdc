#pragma once

#include <cstdint>
#include <string>

// Writes a catalogue of the given number of units, of realistic size and
// shape (Italian text with accented letters, CR LF line ends, narratives of a
// few lines, one long line now and then). The same seed gives the same bytes.
void generateCatalogue(const std::string &path, int units, std::uint32_t seed = 1);
