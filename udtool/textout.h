#pragma once

#include "output.h"

#include <string_view>

// Catalogue bytes (Windows-1252) written out as UTF-8 text, plain, as a JSON
// string's content or as a CSV cell's.
namespace udtool::textout {

// Which of CR, LF and Ctrl-Z a line holds.
enum : unsigned { kHoldsCr = 1, kHoldsLf = 2, kHoldsCtrlZ = 4 };
unsigned lineBreakers(std::string_view line);

void utf8(Output &out, std::string_view bytes);

// The content of a JSON string, without its quotes: quote, backslash and
// controls escaped.
void json(Output &out, std::string_view bytes);

// A JSON string, quotes and all.
void jsonString(Output &out, std::string_view bytes);

// Whether a CSV cell holding these bytes needs quotes.
bool csvNeedsQuotes(std::string_view bytes);

// The inside of a quoted CSV cell: a quote doubled.
void csvQuoted(Output &out, std::string_view bytes);

// A CSV cell, quoted when it must be.
void csvCell(Output &out, std::string_view bytes);

} // namespace udtool::textout
