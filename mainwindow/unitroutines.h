#pragma once

#include "recordwriter.h"

#include <string>

// The catalogue routines of the main window: they read invio.dat and fill
// the main window (Form1) and the software-data dialog (Form3).

// Rebuilds the title list from the file, one entry per record in file order,
// then empties the title box's selection and text. Throws IoError; the list
// then keeps the titles read before the failure.
void loadTitles();

// Shows record k in both windows. Throws IoError or ConvertError; fields set
// before the failure keep their new values.
void loadUnit(int k);

// Stores the unit as Save gathers it from the windows. k == -1 appends;
// otherwise record k is replaced. Throws IoError or SaveRefused.
unitfile::WriteOutcome storeUnit(int k, const std::string &fileName, const unitfile::Unit &unit);
