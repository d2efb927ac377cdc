/*
 * Moves values between stored lines and the controls of two windows, driven by the field table. A
 * position picks a table entry; the entry names the window, the control and the encoding, and the
 * encoding decides how the text is converted. Writing and reading switch over the same four
 * encodings, so a change to one must be matched in the other.
 */
#include "fieldbinding.h"

#include "ansitext.h"
#include "checkbox.h"
#include "combobox.h"
#include "edit.h"
#include "maskedit.h"
#include "optionvalue.h"
#include "radiogroup.h"
#include "tform1.h"
#include "tform3.h"

#include <stdexcept>

namespace fieldbinding {
namespace {

// Positions count from 1 and the table from 0, so position 1 is entry 0.
const unitfile::FieldSpec &entryAt(int position)
{
    return unitfile::fieldTable().at(static_cast<std::size_t>(position - 1));
}

} // namespace

QWidget *controlAt(int position)
{
    const unitfile::FieldSpec &entry = entryAt(position);
    QWidget *window = entry.window == unitfile::FieldWindow::Main ? static_cast<QWidget *>(Form1)
                                                                 : static_cast<QWidget *>(Form3);
    // Looks the control up by its Qt object name, so renaming a control without changing the table
    // ends in the logic_error below.
    auto *control = window->findChild<QWidget *>(QString::fromLatin1(entry.control));
    if (!control)
        throw std::logic_error(std::string("no control ") + entry.control);
    return control;
}

void apply(int position, std::string_view line)
{
    QWidget *control = controlAt(position);
    // The static casts rely on the table: an entry's encoding must fit the real class of its
    // control. Only Text can mean two classes, hence the run-time test for a combo box.
    switch (entryAt(position).encoding) {
    case unitfile::FieldEncoding::Text:
        if (auto *combo = qobject_cast<ComboBox *>(control))
            combo->setText(fromAnsi(line));
        else
            static_cast<Edit *>(control)->setText(fromAnsi(line));
        break;
    case unitfile::FieldEncoding::Masked:
        static_cast<MaskEdit *>(control)->setText(fromAnsi(line));
        break;
    case unitfile::FieldEncoding::Option:
        static_cast<RadioGroup *>(control)->setItemIndex(unitfile::parseOptionValue(line));
        break;
    case unitfile::FieldEncoding::Flag:
        // Only the exact line "T" ticks the box; an empty line or "t" unticks it.
        static_cast<CheckBox *>(control)->setTicked(line == "T");
        break;
    }
}

std::string read(int position)
{
    QWidget *control = controlAt(position);
    switch (entryAt(position).encoding) {
    case unitfile::FieldEncoding::Text:
        if (auto *combo = qobject_cast<ComboBox *>(control))
            return toAnsi(combo->text());
        return toAnsi(static_cast<Edit *>(control)->text());
    case unitfile::FieldEncoding::Masked:
        return toAnsi(static_cast<MaskEdit *>(control)->text());
    case unitfile::FieldEncoding::Option:
        return std::to_string(static_cast<RadioGroup *>(control)->itemIndex());
    case unitfile::FieldEncoding::Flag:
        return static_cast<CheckBox *>(control)->ticked() ? "T" : "F";
    }
    // Reached only if the encoding is none of the four above.
    return {};
}

} // namespace fieldbinding
