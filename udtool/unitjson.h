#pragma once

#include "catalogscan.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <vector>

// A unit in the export's JSON form, and back. Text is UTF-8 decoded from
// Windows-1252, one character per byte, so every byte can be recovered.
namespace unitjson {

using Json = nlohmann::ordered_json;

std::string toUtf8(const std::string &bytes);

// Text of an option line for its group, or "" when it names no option.
std::string optionText(int position, const std::string &line);

Json fromRecord(const catalogscan::Record &record);

// A unit ready for the record writer.
struct Unit {
    std::vector<std::string> values; // 44: the marker line, then positions 1..43
    std::vector<std::string> narrative;
    std::string terminator;
};

// Thrown for a unit the catalogue cannot take; the message (Italian, UTF-8)
// names the field.
class Invalid : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

Unit toUnit(const Json &object);

} // namespace unitjson
