/*
 * Moves the values of a unit between its stored lines and the controls of two windows, using one
 * table that names a window and a control for each field position. Calls by key are first turned
 * into a position; the position picks the table row, the row's object name finds the control, and
 * the field's encoding decides how the value is put or read. Loading a whole unit and gathering it
 * back both walk the positions in order, with the narrative handled apart from the table. No state
 * is kept here: the windows are passed in and hold the values. A table, key or control that does
 * not match raises std::logic_error.
 */
#include "fieldbinding.h"

#include "ansitext.h"
#include "checkbox.h"
#include "combobox.h"
#include "edit.h"
#include "fieldtable.h"
#include "maskedit.h"
#include "memo.h"
#include "optionvalue.h"
#include "radiogroup.h"
#include "mainwindow.h"
#include "softwaredialog.h"

#include <array>
#include <stdexcept>

namespace fieldbinding {
namespace {

enum class Window { Main, Software };

// The key takes no part in finding the control; it lets bindingAt prove that the row belongs to
// the position asked for.
struct Binding {
    const char *key; // the field's key in the field table
    Window window;
    const char *control; // the object name of the control holding it
};

// In file order, as the field table; position 16 shares the daily-minutes box.
constexpr std::array<Binding, unitfile::kFieldCount> kBindings = {{
    {"titolo", Window::Main, "cbtitoli"},
    {"codice_scuola", Window::Main, "Edit1"},
    {"anno_scolastico", Window::Main, "Edit2"},
    {"data_compilazione", Window::Main, "Edit3"},
    {"compilatore", Window::Main, "Edit4"},
    {"tipologia_handicap", Window::Main, "CBtiphand"},
    {"classe", Window::Main, "Edit5"},
    {"area", Window::Main, "CBarea"},
    {"abilita", Window::Main, "CBabilita"},
    {"spazio", Window::Main, "CBspazi"},
    {"strumenti", Window::Main, "CBstrum"},
    {"modalita", Window::Main, "CBmodalita"},
    {"giornaliera_ore", Window::Main, "mesgh"},
    {"giornaliera_minuti", Window::Main, "mesgm"},
    {"settimanale_ore", Window::Main, "messh"},
    {"giornaliera_minuti_ripetuti", Window::Main, "mesgm"},
    {"superiore_ore", Window::Main, "mesmh"},
    {"superiore_minuti", Window::Main, "mesmm"},
    {"giorni_totali", Window::Main, "megc"},
    {"ore_totali", Window::Main, "metl"},
    {"lavoro", Window::Main, "lavoro"},
    {"nome_prodotto", Window::Software, "nome"},
    {"autoprodotto", Window::Software, "rgaut"},
    {"autore", Window::Software, "autore"},
    {"lingua", Window::Software, "rglin"},
    {"memoria_ram", Window::Software, "rgram"},
    {"processore", Window::Software, "rgcpu"},
    {"sistema_operativo", Window::Software, "rgos"},
    {"categoria", Window::Software, "rgcat"},
    {"supporto", Window::Software, "rgsup"},
    {"scheda_audio", Window::Software, "cbess"},
    {"stampante", Window::Software, "cbest"},
    {"sintesi_vocale", Window::Software, "cbesv"},
    {"tavoletta_grafica", Window::Software, "cbetg"},
    {"tavoletta_tattile", Window::Software, "cbett"},
    {"dispositivi_motori", Window::Software, "cbedd"},
    {"fotocamera", Window::Software, "cbefd"},
    {"cinepresa", Window::Software, "cbecn"},
    {"microfono", Window::Software, "cbemc"},
    {"distributore", Window::Software, "distributore"},
    {"anno_edizione", Window::Software, "anno"},
    {"costo", Window::Software, "costo"},
    {"indirizzo", Window::Software, "indirizzo"},
}};

const Binding &bindingAt(int position)
{
    // Positions count from 1 and the array from 0, so position 8 reads index 7, the area row.
    // Position 0 wraps to a huge index, which at() rejects with std::out_of_range.
    const Binding &b = kBindings.at(static_cast<std::size_t>(position - 1));
    // Checked on every lookup, so a row moved or inserted in one table alone throws here instead
    // of putting a value into its neighbour's control.
    if (std::string_view(b.key) != unitfile::field(position).key)
        throw std::logic_error(std::string("field binding out of step at ") + b.key);
    return b;
}

int positionOf(std::string_view key)
{
    const unitfile::FieldSpec *f = unitfile::fieldByKey(key);
    if (!f)
        throw std::logic_error(std::string("no field ") + std::string(key));
    return f->position;
}

QWidget *find(const Binding &b, const QWidget &window)
{
    // The name is matched at run time through all nested children, so renaming a control's object
    // without changing its row compiles and then throws below. The pointer is not const even
    // though the window is, which lets apply change the control it gets.
    auto *control = window.findChild<QWidget *>(QString::fromLatin1(b.control));
    if (!control)
        throw std::logic_error(std::string("no control ") + b.control);
    return control;
}

// The control that holds position p (1..43).
QWidget *controlAt(int position, const MainWindow &main, const SoftwareDialog &software)
{
    const Binding &b = bindingAt(position);
    // The two windows are different types, so both are cast to their common base for the
    // conditional to have a single type.
    return find(b,
                b.window == Window::Main ? static_cast<const QWidget &>(main) : static_cast<const QWidget &>(software));
}

// The control, of the kind the field's encoding needs.
template <typename Control>
Control *controlOf(int position, const MainWindow &main, const SoftwareDialog &software)
{
    auto *control = qobject_cast<Control *>(controlAt(position, main, software));
    if (!control)
        throw std::logic_error(std::string("control of the wrong kind for ") + unitfile::field(position).key);
    return control;
}

void apply(int position, std::string_view line, MainWindow &main, SoftwareDialog &software)
{
    switch (unitfile::field(position).encoding) {
    case unitfile::FieldEncoding::Text:
        // A text field may sit in a combo box or an edit, so the combo is tried first; anything
        // that is neither ends in controlOf's exception.
        if (auto *combo = qobject_cast<ComboBox *>(controlAt(position, main, software)))
            combo->setAnsiText(line);
        else
            controlOf<Edit>(position, main, software)->setAnsiValue(line);
        break;
    case unitfile::FieldEncoding::Masked:
        controlOf<MaskEdit>(position, main, software)->setValue(fromAnsi(line));
        break;
    case unitfile::FieldEncoding::Option:
        controlOf<RadioGroup>(position, main, software)->setItemIndex(unitfile::parseOptionValue(line));
        break;
    case unitfile::FieldEncoding::Flag:
        // Only an exact match with kTicked ticks the box; any other line unticks it, and read then
        // gives kUnticked instead of that line.
        controlOf<CheckBox>(position, main, software)->setTicked(line == unitfile::kTicked);
        break;
    }
}

std::string read(int position, const MainWindow &main, const SoftwareDialog &software)
{
    switch (unitfile::field(position).encoding) {
    case unitfile::FieldEncoding::Text:
        if (auto *combo = qobject_cast<ComboBox *>(controlAt(position, main, software)))
            return combo->ansiText();
        return controlOf<Edit>(position, main, software)->ansiValue();
    case unitfile::FieldEncoding::Masked:
        return toAnsi(controlOf<MaskEdit>(position, main, software)->value());
    case unitfile::FieldEncoding::Option:
        return std::to_string(controlOf<RadioGroup>(position, main, software)->itemIndex());
    case unitfile::FieldEncoding::Flag:
        return controlOf<CheckBox>(position, main, software)->ticked() ? std::string(unitfile::kTicked)
                                                                       : std::string(unitfile::kUnticked);
    }
    // Reached only with an encoding outside the four cases.
    return {};
}

} // namespace

QWidget *control(int position, const MainWindow &main, const SoftwareDialog &software)
{
    return controlAt(position, main, software);
}

QWidget *control(std::string_view key, const MainWindow &main, const SoftwareDialog &software)
{
    return controlAt(positionOf(key), main, software);
}

QWidget *mainWindowControl(std::string_view key, const MainWindow &main)
{
    // Tells the window from the row before searching, so a software field such as "costo" is
    // refused by name rather than reported as a missing control.
    const Binding &b = bindingAt(positionOf(key));
    if (b.window != Window::Main)
        throw std::logic_error(std::string("not a field of the main window: ") + b.key);
    return find(b, main);
}

void put(std::string_view key, std::string_view line, MainWindow &main, SoftwareDialog &software)
{
    apply(positionOf(key), line, main, software);
}

void show(const unitfile::Unit &unit, MainWindow &main, SoftwareDialog &software)
{
    const int fields = static_cast<int>(unit.fields.size());
    // Ascending order matters for the shared box: positions 14 and 16 both write mesgm, so 16 is
    // the value left showing. Fields past kFieldCount are ignored, and an exception midway leaves
    // the earlier controls already changed.
    for (int p = 1; p <= fields && p <= unitfile::kFieldCount; ++p)
        apply(p, unit.field(p), main, software);
    // A short unit, say of 10 fields, fills positions 1 to 10 and leaves the other controls and
    // the narrative as they were.
    if (fields < unitfile::kFieldCount)
        return;
    main.narrativeBox()->setAnsiLines(unitfile::shownNarrative(unit));
}

unitfile::Unit gather(const MainWindow &main, const SoftwareDialog &software)
{
    unitfile::Unit unit;
    unit.fields.reserve(unitfile::kFieldCount);
    // Appending in position order puts position p at index p - 1. Positions 14 and 16 are both
    // read from mesgm, so they come out equal even if the loaded unit held two different values.
    for (int p = 1; p <= unitfile::kFieldCount; ++p)
        unit.fields.push_back(read(p, main, software));
    unit.narrative = main.narrativeBox()->displayedAnsiLines();
    return unit;
}

} // namespace fieldbinding
