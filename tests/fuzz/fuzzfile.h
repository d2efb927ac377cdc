#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Fuzz inputs reach the catalogue routines the way catalogues do: as files.
// Each process keeps them in a folder of its own; fuzzPath names one there.
std::string fuzzPath(const std::string &name);
void writeInput(const std::string &name, const std::uint8_t *data, std::size_t size);
std::string readWhole(const std::string &name);
