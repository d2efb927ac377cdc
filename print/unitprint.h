#pragma once

#include "unit.h"

#include <QString>

class QPrinter;
class QWidget;

// A unit on paper: its title, then its fields under the headings of the web
// catalogue's unit page (school, pupil, the unit, timing, narrative,
// software, essential devices, commercial data), as the unit's outline
// gives them from its lines as stored: options by their text, check boxes
// as ticked or not, and every narrative line. A long narrative runs onto further pages, and every
// page is headed by the unit's title and its page number.
namespace unitprint {

// The page's text, as HTML for a text document.
QString unitHtml(const unitfile::Unit &unit);

// Prints on printer. Throws errorreport::Failure when the
// printer cannot be started or fails, a file to print into included.
void printUnit(const unitfile::Unit &unit, QPrinter &printer);

// Writes the unit into a PDF file (A4) at path, replacing a file there only
// once the new one is whole. Throws errorreport::Failure.
void printToPdf(const unitfile::Unit &unit, const QString &path);

// Asks where and how to print through the system's print dialog, then
// prints; where no printer is installed, asks for a PDF file to write the
// unit into instead. False when the dialog was cancelled.
bool printWithDialog(const unitfile::Unit &unit, QWidget *parent);

} // namespace unitprint
