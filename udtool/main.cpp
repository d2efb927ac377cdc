// udtool: the catalogue of teaching units from the command line.
#include "commands.h"

#include "errors.h"

#include <cstdio>
#include <cctype>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace {

const char *const kHelp = R"(uso: udtool COMANDO [OPZIONI] [FILE]

Il catalogo delle unità didattiche (invio.dat) dalla riga di comando.
FILE è il catalogo; se manca, invio.dat nella cartella corrente (trovato
anche come INVIO.DAT).

Comandi:
  check [FILE]                 controlla il catalogo e segnala, unità per unità,
                               ciò che sorprenderebbe il programma; esce con 0 se
                               non trova nulla, 1 se trova qualcosa, 2 se il file
                               non si può leggere
  list [FILE]                  i titoli come li elenca il programma, con il numero
                               con cui il programma carica ciascuna unità
  export --format csv|json [--bom] [FILE]
                               tutte le unità, in UTF-8, su standard output
  html --out CARTELLA [FILE]   un catalogo web statico: index.html con la ricerca
                               e una pagina per unità, senza risorse esterne
  add [--file FILE] UNITA.json aggiunge in fondo al catalogo le unità del file
                               JSON (nel formato di export)
  replace K [--file FILE] UNITA.json
                               sostituisce l'unità numero K con quella del file JSON
  --help                       questo aiuto
)";

int usage(const std::string &problem)
{
    std::fprintf(stderr, "udtool: %s\nProvare «udtool --help».\n", problem.c_str());
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return usage("manca il comando");
    const std::string command = args.front();
    args.erase(args.begin());
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kHelp, stdout);
        return 0;
    }

    // Options with a value, then at most the expected plain arguments.
    std::string format;
    std::string out;
    std::string file;
    bool bom = false;
    std::vector<std::string> plain;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        const auto value = [&](std::string &into) {
            if (i + 1 >= args.size())
                return false;
            into = args[++i];
            return true;
        };
        if (a == "--format") {
            if (!value(format))
                return usage("--format vuole csv o json");
        } else if (a == "--out") {
            if (!value(out))
                return usage("--out vuole una cartella");
        } else if (a == "--file") {
            if (!value(file))
                return usage("--file vuole il nome del catalogo");
        } else if (a == "--bom") {
            bom = true;
        } else if (a.size() > 1 && a[0] == '-' && !(a.size() > 1 && std::isdigit(static_cast<unsigned char>(a[1])))) {
            return usage("opzione sconosciuta " + a);
        } else {
            plain.push_back(a);
        }
    }

    // The file a read or write failure concerns.
    std::string subject = plain.empty() ? "invio.dat" : plain[0];
    if (command == "add" || command == "replace")
        subject = file.empty() ? "invio.dat" : file;
    try {
        if (command == "check" || command == "list") {
            if (plain.size() > 1)
                return usage("troppi argomenti");
            const std::string catalogue = plain.empty() ? "invio.dat" : plain[0];
            return command == "check" ? udtool::check(catalogue) : udtool::list(catalogue);
        }
        if (command == "export") {
            if (format != "csv" && format != "json")
                return usage("export vuole --format csv oppure --format json");
            if (plain.size() > 1)
                return usage("troppi argomenti");
            return udtool::exportAll(plain.empty() ? "invio.dat" : plain[0], format, bom);
        }
        if (command == "html") {
            if (out.empty())
                return usage("html vuole --out CARTELLA");
            if (plain.size() > 1)
                return usage("troppi argomenti");
            return udtool::html(plain.empty() ? "invio.dat" : plain[0], out);
        }
        if (command == "add") {
            if (plain.size() != 1)
                return usage("add vuole un file JSON");
            return udtool::add(file.empty() ? "invio.dat" : file, plain[0]);
        }
        if (command == "replace") {
            if (plain.size() != 2)
                return usage("replace vuole il numero dell'unità e un file JSON");
            char *end = nullptr;
            const long k = std::strtol(plain[0].c_str(), &end, 10);
            if (!end || *end != '\0' || k < 0 || k > 2147483647L)
                return usage("«" + plain[0] + "» non è un numero di unità");
            return udtool::replace(file.empty() ? "invio.dat" : file, static_cast<int>(k), plain[1]);
        }
    } catch (const unitfile::IoError &e) {
        std::fprintf(stderr, "udtool: %s: %s\n", subject.c_str(), e.what());
        return 2;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "udtool: %s\n", e.what());
        return 2;
    }
    return usage("comando sconosciuto «" + command + "»");
}
