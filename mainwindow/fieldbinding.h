#pragma once

#include "unit.h"

#include <string_view>

class MainWindow;
class QWidget;
class SoftwareDialog;

// The field table bound to the controls of the main window and of the
// software-data dialog: one place that puts a stored unit into the controls
// and reads it back, for the loader and for Save alike.
namespace fieldbinding {

// Puts the unit's field lines into their controls in file order, then, when
// the unit holds all 43 fields, its narrative as shown into the narrative
// box. Throws ConvertError at an option line that is not an integer: the
// fields before it keep their new values.
void show(const unitfile::Unit &unit, MainWindow &main, SoftwareDialog &software);

// The unit the windows show: every field as it is stored, and the narrative
// box's lines as displayed.
unitfile::Unit gather(const MainWindow &main, const SoftwareDialog &software);

// The control that holds field position p (1..43), or the field with this key.
QWidget *control(int position, const MainWindow &main, const SoftwareDialog &software);
QWidget *control(std::string_view key, const MainWindow &main, const SoftwareDialog &software);
// The control of a field the main window shows; the dialog need not exist yet.
QWidget *mainWindowControl(std::string_view key, const MainWindow &main);

// Puts one stored field line into its control, as the loader does.
void put(std::string_view key, std::string_view line, MainWindow &main, SoftwareDialog &software);

} // namespace fieldbinding
