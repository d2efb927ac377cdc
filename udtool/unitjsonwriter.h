#pragma once

#include "output.h"
#include "unit.h"

// Writes units in the JSON form of unitjson.h, as export lays them out.
namespace unitjson {

// Writes the unit, numbered as the program loads it.
void write(udtool::Output &out, const unitfile::Unit &unit, int number);

} // namespace unitjson
