#pragma once

#include "unit.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

// A unit in the export's JSON form, and back. Text is UTF-8 decoded from
// Windows-1252, one character per byte, so every byte can be recovered.
namespace unitjson {

using Json = nlohmann::ordered_json;

// The unit numbered as the program loads it.
Json fromUnit(const unitfile::Unit &unit, int number);

// Thrown for a unit the catalogue cannot take; the message (Italian, UTF-8)
// names the field.
class Invalid : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A whole unit ready for the record writer. Throws Invalid.
unitfile::Unit toUnit(const Json &object);

} // namespace unitjson
