#pragma once

#include <cstdint>
#include <string_view>

namespace unitfile {

// Reads an option line as a signed 32-bit integer: leading spaces are skipped;
// "+" or "-" may precede decimal digits; "$", "x", "X", "0x" or "0X" (with no
// sign) introduce hexadecimal digits whose 32 bits are read as a signed value.
// Anything else, a trailing space included, throws ConvertError.
std::int32_t parseOptionValue(std::string_view text);

} // namespace unitfile
