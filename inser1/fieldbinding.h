#pragma once

#include <string>
#include <string_view>

#include "fieldtable.h"

class QWidget;

// The field table bound to the controls of the main window and of the
// software-data dialog: one place that puts a stored value into its control
// and reads it back, for the loader and for Save alike.
namespace fieldbinding {

// The control that holds position p (1..43).
QWidget *controlAt(int position);

// Puts a stored line into the control of position p, as its encoding says.
// Throws ConvertError for an option line that is not an integer.
void apply(int position, std::string_view line);

// The value of position p as it is stored.
std::string read(int position);

} // namespace fieldbinding
