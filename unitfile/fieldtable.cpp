#include "fieldtable.h"

namespace unitfile {

const std::array<FieldSpec, kFieldCount> &fieldTable()
{
    using W = FieldWindow;
    using E = FieldEncoding;
    static const std::array<FieldSpec, kFieldCount> table = {{
        {1, W::Main, "cbtitoli", "Titolo unità", E::Text},
        {2, W::Main, "Edit1", "Codice della scuola", E::Text},
        {3, W::Main, "Edit2", "Anno Scol.", E::Text},
        {4, W::Main, "Edit3", "Data compilaz.", E::Text},
        {5, W::Main, "Edit4", "Nominativo compilatore", E::Text},
        {6, W::Main, "CBtiphand", "Tipologia Handicap", E::Text},
        {7, W::Main, "Edit5", "Classe/sez", E::Text},
        {8, W::Main, "CBarea", "Area di intervento", E::Text},
        {9, W::Main, "CBabilita", "Abilità che si vuole  stimolare/potenziare", E::Text},
        {10, W::Main, "CBspazi", "Spazio utilizzato significativo", E::Text},
        {11, W::Main, "CBstrum", "Strumenti significativi", E::Text},
        {12, W::Main, "CBmodalita", "Modalità di lavoro", E::Text},
        {13, W::Main, "mesgh", "Scansione giornaliera, ore", E::Masked, 2},
        {14, W::Main, "mesgm", "Scansione giornaliera, minuti", E::Masked, 2},
        {15, W::Main, "messh", "Scansione settimanale, ore", E::Masked, 2},
        // Stored files carry the daily minutes here a second time; the weekly
        // minutes box is neither written nor read, and other copies rely on it.
        {16, W::Main, "mesgm", "Scansione giornaliera, minuti", E::Masked, 2},
        {17, W::Main, "mesmh", "Scansione superiore, ore", E::Masked, 2},
        {18, W::Main, "mesmm", "Scansione superiore, minuti", E::Masked, 2},
        {19, W::Main, "megc", "Giorni totali", E::Masked, 3},
        {20, W::Main, "metl", "Ore totali", E::Masked, 4},
        {21, W::Main, "lavoro", "Lavoro prodotto", E::Text},
        {22, W::Software, "nome", "Nome del prodotto", E::Text},
        {23, W::Software, "rgaut", "Autoprodotto", E::Option, 0, {"Si", "No"}},
        {24, W::Software, "autore", "Autore", E::Text},
        {25, W::Software, "rglin", "Lingua", E::Option, 0,
         {"Italiana", "Inglese", "Francese", "Spagnola", "Altro"}},
        {26, W::Software, "rgram", "Memoria RAM", E::Option, 0,
         {"4Mb", "8Mb", "16Mb", "32Mb", "Superiore"}},
        {27, W::Software, "rgcpu", "Processore", E::Option, 0, {"386", "486", "Pentium"}},
        {28, W::Software, "rgos", "Sistema ooperativo", E::Option, 0,
         {"MS-DOS", "WIN 3.X", "WIN 95/98", "WIN NT", "ALTRO"}},
        {29, W::Software, "rgcat", "Categoria", E::Option, 0,
         {"Educativo", "Gioco", "Programma autore", "Altro"}},
        {30, W::Software, "rgsup", "Supporto", E::Option, 0, {"Floppy disk", "CD Rom", "Hard Disk"}},
        {31, W::Software, "cbess", "Scheda audio", E::Flag},
        {32, W::Software, "cbest", "Stampante", E::Flag},
        {33, W::Software, "cbesv", "Sintesi vocale", E::Flag},
        {34, W::Software, "cbetg", "Tavoletta grafica", E::Flag},
        {35, W::Software, "cbett", "Tavoletta tattile", E::Flag},
        {36, W::Software, "cbedd", "Dispositivi per disabili motori", E::Flag},
        {37, W::Software, "cbefd", "Fotocamera digitale", E::Flag},
        {38, W::Software, "cbecn", "Cinepresa", E::Flag},
        {39, W::Software, "cbemc", "Microfono", E::Flag},
        {40, W::Software, "distributore", "Distributore", E::Text},
        {41, W::Software, "anno", "Anno di edizione", E::Text},
        {42, W::Software, "costo", "Costo ", E::Text},
        {43, W::Software, "indirizzo", "Indirizzo/Tel", E::Text},
    }};
    return table;
}

} // namespace unitfile
