/*
 * Holds the layout of a unit record as one constant table and answers the lookups made against it
 * by position, key, encoding and section. The lookups go through fieldTable(), so a field is
 * described in one place and the rest follows from its row. Timing rows and index columns refer to
 * fields by key, and those strings have to match keys of the table. The tables are built on first
 * use and never change afterwards, so references and pointers into them stay valid until the
 * program ends. Option lines are turned into text in two steps, a quick strict reading and then a
 * tolerant one.
 */
#include "fieldtable.h"

#include "errors.h"
#include "optionvalue.h"

#include <stdexcept>

namespace unitfile {

// Row order is part of the contract: field() finds position p at index p - 1 without looking at
// the position stored in the row, so the two have to agree.
const std::array<FieldSpec, kFieldCount> &fieldTable()
{
    using E = FieldEncoding;
    using S = FieldSection;
    // Every one of the kFieldCount rows has to be filled. A missing row would still compile,
    // leaving a zeroed entry whose null key fieldByKey would then compare against. Width comes
    // before the options in FieldSpec, which is why option rows spell out a 0 first.
    static const std::array<FieldSpec, kFieldCount> table = {{
        {kTitlePosition, "titolo", "Titolo unità", "Titolo unità", E::Text, S::Title},
        {2, "codice_scuola", "Codice della scuola", "Codice della scuola", E::Text, S::School},
        {3, "anno_scolastico", "Anno Scol.", "Anno Scol.", E::Text, S::School},
        {4, "data_compilazione", "Data compilaz.", "Data compilaz.", E::Text, S::School},
        {5, "compilatore", "Nominativo compilatore", "Nominativo compilatore", E::Text, S::School},
        {6, "tipologia_handicap", "Tipologia Handicap", "Tipologia Handicap", E::Text, S::Pupil},
        {7, "classe", "Classe/sez", "Classe/sez", E::Text, S::Pupil},
        {8, "area", "Area di intervento", "Area di intervento", E::Text, S::Teaching},
        {9, "abilita", "Abilità che si vuole  stimolare/potenziare", "Abilità che si vuole  stimolare/potenziare",
         E::Text, S::Teaching},
        {10, "spazio", "Spazio utilizzato significativo", "Spazio utilizzato significativo", E::Text, S::Teaching},
        {11, "strumenti", "Strumenti significativi", "Strumenti significativi", E::Text, S::Teaching},
        {12, "modalita", "Modalità di lavoro", "Modalità di lavoro", E::Text, S::Teaching},
        {13, "giornaliera_ore", "Scansione giornaliera, ore", "Scansione giornaliera, ore", E::Masked, S::Timing, 2},
        {14, "giornaliera_minuti", "Scansione giornaliera, minuti", "Scansione giornaliera, minuti", E::Masked,
         S::Timing, 2},
        {15, "settimanale_ore", "Scansione settimanale, ore", "Scansione settimanale, ore", E::Masked, S::Timing, 2},
        // Stored files carry the daily minutes here a second time; the weekly
        // minutes box is neither written nor read, and other copies rely on it.
        {16, "giornaliera_minuti_ripetuti", "Scansione giornaliera, minuti",
         "Scansione giornaliera, minuti (ripetizione)", E::Masked, S::Timing, 2},
        {17, "superiore_ore", "Scansione superiore, ore", "Scansione superiore, ore", E::Masked, S::Timing, 2},
        {18, "superiore_minuti", "Scansione superiore, minuti", "Scansione superiore, minuti", E::Masked, S::Timing, 2},
        {19, "giorni_totali", "Giorni totali", "Giorni totali", E::Masked, S::Timing, 3},
        {20, "ore_totali", "Ore totali", "Ore totali", E::Masked, S::Timing, 4},
        {21, "lavoro", "Lavoro prodotto", "Lavoro prodotto", E::Text, S::Teaching},
        {22, "nome_prodotto", "Nome del prodotto", "Nome del prodotto", E::Text, S::Software},
        {23, "autoprodotto", "Autoprodotto", "Autoprodotto", E::Option, S::Software, 0, {"Si", "No"}},
        {24, "autore", "Autore", "Autore", E::Text, S::Software},
        {25,
         "lingua",
         "Lingua",
         "Lingua",
         E::Option,
         S::Software,
         0,
         {"Italiana", "Inglese", "Francese", "Spagnola", "Altro"}},
        {26,
         "memoria_ram",
         "Memoria RAM",
         "Memoria RAM",
         E::Option,
         S::Software,
         0,
         {"4Mb", "8Mb", "16Mb", "32Mb", "Superiore"}},
        {27, "processore", "Processore", "Processore", E::Option, S::Software, 0, {"386", "486", "Pentium"}},
        {28,
         "sistema_operativo",
         "Sistema ooperativo",
         "Sistema ooperativo",
         E::Option,
         S::Software,
         0,
         {"MS-DOS", "WIN 3.X", "WIN 95/98", "WIN NT", "ALTRO"}},
        {29,
         "categoria",
         "Categoria",
         "Categoria",
         E::Option,
         S::Software,
         0,
         {"Educativo", "Gioco", "Programma autore", "Altro"}},
        {30, "supporto", "Supporto", "Supporto", E::Option, S::Software, 0, {"Floppy disk", "CD Rom", "Hard Disk"}},
        {31, "scheda_audio", "Scheda audio", "Scheda audio", E::Flag, S::Devices},
        {32, "stampante", "Stampante", "Stampante", E::Flag, S::Devices},
        {33, "sintesi_vocale", "Sintesi vocale", "Sintesi vocale", E::Flag, S::Devices},
        {34, "tavoletta_grafica", "Tavoletta grafica", "Tavoletta grafica", E::Flag, S::Devices},
        {35, "tavoletta_tattile", "Tavoletta tattile", "Tavoletta tattile", E::Flag, S::Devices},
        {36, "dispositivi_motori", "Dispositivi per disabili motori", "Dispositivi per disabili motori", E::Flag,
         S::Devices},
        {37, "fotocamera", "Fotocamera digitale", "Fotocamera digitale", E::Flag, S::Devices},
        {38, "cinepresa", "Cinepresa", "Cinepresa", E::Flag, S::Devices},
        {39, "microfono", "Microfono", "Microfono", E::Flag, S::Devices},
        {40, "distributore", "Distributore", "Distributore", E::Text, S::Commercial},
        {41, "anno_edizione", "Anno di edizione", "Anno di edizione", E::Text, S::Commercial},
        {42, "costo", "Costo ", "Costo", E::Text, S::Commercial},
        {43, "indirizzo", "Indirizzo/Tel", "Indirizzo/Tel", E::Text, S::Commercial},
    }};
    return table;
}

const FieldSpec &field(int position)
{
    // The check comes before the cast below: position 0 would otherwise become a huge index.
    if (position < 1 || position > kFieldCount)
        throw std::out_of_range("field position " + std::to_string(position));
    return fieldTable()[static_cast<std::size_t>(position - 1)];
}

// Compares by content in a linear scan. The key must not be made from a null pointer, so a
// TimingRow's minutesKey has to be tested before it is passed here.
const FieldSpec *fieldByKey(std::string_view key)
{
    for (const FieldSpec &f : fieldTable()) {
        if (key == f.key)
            return &f;
    }
    return nullptr;
}

const std::vector<int> &positionsOf(FieldEncoding encoding)
{
    // Sorted into lists once, at the first call, so later calls only index. The array has one slot
    // per FieldEncoding value, and an added encoding needs its size raised, or the push_back below
    // would write past the end.
    static const auto byEncoding = [] {
        std::array<std::vector<int>, 4> out;
        // Walking the table in order keeps each list in file order; Masked, for example, yields 13
        // to 20.
        for (const FieldSpec &f : fieldTable())
            out[static_cast<std::size_t>(f.encoding)].push_back(f.position);
        return out;
    }();
    return byEncoding[static_cast<std::size_t>(encoding)];
}

const std::array<TimingRow, 3> &timingRows()
{
    // The weekly row has no minutes key because position 16 holds the daily minutes again; showing
    // that field here would present them as weekly ones.
    static const std::array<TimingRow, 3> rows = {{
        {"Scansione giornaliera", "giornaliera_ore", "giornaliera_minuti"},
        {"Scansione settimanale", "settimanale_ore", nullptr},
        {"Scansione superiore", "superiore_ore", "superiore_minuti"},
    }};
    return rows;
}

const std::array<IndexColumn, 4> &indexColumns()
{
    // These captions are separate from the fields' labels and may be shorter, as "Classe" is for
    // "Classe/sez".
    static const std::array<IndexColumn, 4> columns = {{
        {"titolo", "Titolo"},
        {"area", "Area di intervento"},
        {"abilita", "Abilità"},
        {"classe", "Classe"},
    }};
    return columns;
}

const char *sectionHeading(FieldSection section)
{
    // With no default label, a compiler that checks enum switches can point out a section added
    // without a heading. The return after the switch covers values outside the enum.
    switch (section) {
    case FieldSection::Title:
        return "";
    case FieldSection::School:
        return "Dati scuola";
    case FieldSection::Pupil:
        return "Dati alunno";
    case FieldSection::Teaching:
        return "Unità didattica";
    case FieldSection::Timing:
        return "Tempi";
    case FieldSection::Software:
        return "Software";
    case FieldSection::Devices:
        return "Dispositivi essenziali";
    case FieldSection::Commercial:
        return "Dati commerciali";
    }
    return "";
}

// Accepts only the canonical spelling and leaves value untouched when it returns false. False does
// not mean that the line is invalid, only that it needs the fuller reading in optionText.
bool plainOption(const FieldSpec &f, std::string_view line, int &value)
{
    if (line == "-1") {
        value = -1;
        return true;
    }
    // Nine digits are at most 999999999, so the sum below can't overflow an int. "0" passes, while
    // "07" is turned away for its leading zero.
    if (line.empty() || line.size() > 9 || (line[0] == '0' && line.size() > 1))
        return false;
    int v = 0;
    for (const char c : line) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    // An index past the last option is refused here rather than clamped, as the clamping belongs
    // to optionText. A field without options refuses every index.
    if (v >= static_cast<int>(f.options.size()))
        return false;
    value = v;
    return true;
}

// The result views the option's own text in the table, not the line, so it outlives the line's
// buffer.
std::string_view optionText(const FieldSpec &f, std::string_view line)
{
    // The lines Save writes are told without the full reading, and blank ones
    // without its exception: catalogues of empty records hold millions.
    int plain = 0;
    if (plainOption(f, line, plain))
        return plain < 0 ? std::string_view() : std::string_view(f.options[static_cast<std::size_t>(plain)]);
    // Reached by an empty line too, since find_first_not_of then finds nothing.
    if (line.find_first_not_of(' ') == std::string_view::npos)
        return {};
    std::int32_t value = 0;
    try {
        value = parseOptionValue(line);
    } catch (const ConvertError &) {
        return {};
    }
    // The test for an empty group has to precede the clamp: with no options, last would be -1 and
    // the index invalid.
    if (value < 0 || f.options.empty())
        return {};
    // For "processore", with three options, last is 2: a line read as 7 is past the end and gives
    // options[2], "Pentium".
    const auto last = static_cast<std::int32_t>(f.options.size()) - 1;
    return f.options[static_cast<std::size_t>(value > last ? last : value)];
}

std::string placeCaption(int place)
{
    // Place 0 has to be handled before field(), which throws for it as for anything else outside 1
    // to 43.
    if (place == 0)
        return kNarrativeCaption;
    std::string_view label = field(place).label;
    // Labels may carry blanks that serve the layout of the window. "Costo " at position 42 has its
    // first non-blank at 0 and its last at 4, so 5 characters are kept: "Costo".
    const auto first = label.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    label = label.substr(first, label.find_last_not_of(' ') - first + 1);
    return std::string(label);
}

} // namespace unitfile
