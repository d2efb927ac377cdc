/*
 * Builds a test catalogue from a seeded random generator and writes it unit by unit. The generator
 * function asks a file-local helper for numbers, words, padded digits and flags, joins them into
 * the lines of one record, and writes that record before starting the next. All the draws come
 * from one engine, so adding, removing or reordering a draw changes everything generated after it.
 */
#include "cataloguegenerator.h"

#include "unitformat.h"

#include <array>
#include <fstream>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

// Accented letters are single bytes, and no word holds \xE7 or \xA7, the bytes that open and close
// a record.
const std::array<const char *, 48> kWords = {
    "il",         "la",       "bambino",  "classe",     "lavoro",    "gruppo",    "attivit\xE0",  "scuola",
    "insegnante", "tempo",    "disegno",  "colori",     "numeri",    "parole",    "lettura",      "scrittura",
    "giardino",   "palestra", "computer", "gioco",      "con",       "per",       "della",        "nel",
    "sulla",      "dopo",     "prima",    "ogni",       "settimana", "giorno",    "pi\xF9",       "perch\xE9",
    "cos\xEC",    "insieme",  "compagni", "cartellone", "memoria",   "suoni",     "immagini",     "forme",
    "misura",     "storia",   "ambiente", "schede",     "esercizi",  "risultati", "osservazione", "autonomia",
};

class Writer {
public:
    explicit Writer(std::uint32_t seed) : m_random(seed) {}

    // Both ends are included, and low must not exceed high.
    int number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

    std::string words(int count)
    {
        std::string out;
        for (int i = 0; i < count; ++i) {
            if (i)
                out.push_back(' ');
            out += kWords[static_cast<std::size_t>(number(0, static_cast<int>(kWords.size()) - 1))];
        }
        if (!out.empty() && out[0] >= 'a' && out[0] <= 'z')
            out[0] = static_cast<char>(out[0] - 'a' + 'A');
        return out;
    }

    // Pads on the left with spaces: 7 at width 2 becomes " 7". The min keeps the unsigned
    // subtraction from wrapping when the number is wider than the field; it is then written whole.
    std::string digits(int width, int high)
    {
        std::string value = std::to_string(number(0, high));
        return std::string(static_cast<std::size_t>(width) - std::min<std::size_t>(value.size(), width), ' ') + value;
    }

    // One draw in three is ticked.
    std::string flag() { return std::string(number(0, 2) == 0 ? unitfile::kTicked : unitfile::kUnticked); }

private:
    std::mt19937 m_random;
};

} // namespace

void generateCatalogue(const std::string &path, int units, std::uint32_t seed)
{
    // Binary mode keeps the CR LF pairs as written on every platform.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot write " + path);
    Writer w(seed);
    std::string record;
    const auto line = [&record](const std::string &text) { record += text + "\r\n"; };
    for (int u = 0; u < units; ++u) {
        record.clear();
        line("\xE7");
        // The running number keeps titles distinct even when the words repeat.
        line(w.words(w.number(3, 8)) + " " + std::to_string(u + 1));
        line("RMEE" + std::to_string(10000 + w.number(0, 89999)) + "X");
        line(std::to_string(1995 + w.number(0, 10)) + "/0" + std::to_string(w.number(0, 9)));
        line(std::to_string(w.number(1, 28)) + "/" + std::to_string(w.number(1, 12)) + "/0" +
             std::to_string(w.number(0, 9)));
        line(w.words(2));
        line(w.words(2));
        line(std::to_string(w.number(1, 5)) + "A");
        for (int i = 0; i < 5; ++i)
            line(w.words(w.number(1, 5)));
        // Drawn once because the same minutes go into two fields, two lines apart.
        const std::string minutes = w.digits(2, 59);
        line(w.digits(2, 8));
        line(minutes);
        line(w.digits(2, 20));
        line(minutes);
        line(w.digits(2, 40));
        line(w.digits(2, 59));
        line(w.digits(3, 200));
        line(w.digits(4, 999));
        line(w.words(w.number(2, 8)));
        line(w.words(w.number(1, 4)));
        line(std::to_string(w.number(0, 1)));
        line(w.words(2));
        // Each number is a count of choices, so 3 gives an index from 0 to 2.
        for (int options : {5, 5, 3, 5, 4, 3})
            line(std::to_string(w.number(0, options - 1)));
        for (int i = 0; i < 9; ++i)
            line(w.flag());
        line(w.words(3));
        line(std::to_string(1990 + w.number(0, 15)));
        line("L. " + std::to_string(w.number(10, 500)) + ".000");
        line("Via " + w.words(2) + " " + std::to_string(w.number(1, 200)));
        // These lines follow the 43 fields. Only the fifth (i = 4) is long, 40 to 70 words, so a
        // narrative of two to four lines has none.
        const int narrative = w.number(2, 8);
        for (int i = 0; i < narrative; ++i)
            line(w.words(w.number(i % 5 == 4 ? 40 : 6, i % 5 == 4 ? 70 : 16)));
        line("\xA7");
        out.write(record.data(), static_cast<std::streamsize>(record.size()));
    }
    if (!out)
        throw std::runtime_error("cannot write " + path);
}
