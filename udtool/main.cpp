// udtool: the catalogue of teaching units from the command line.
#include "commands.h"

#include "errors.h"
#include "failure.h"
#include "filenames.h"
#include "output.h"
#include "outputfile.h"
#include "unitformat.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#ifdef _WIN32
#include "winfile.h"
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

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
  schema                       lo schema JSON (draft 2020-12) delle unità che
                               export scrive e add legge
  --help                       questo aiuto
)";

int usage(const std::string &problem)
{
    std::fprintf(stderr, "udtool: %s\nProvare «udtool --help».\n", problem.c_str());
    return 2;
}

// What a closed pipe ends the tool with: the status a shell gives a program
// that SIGPIPE ends, so that `udtool list | head -1` reads as `cat | head -1`.
constexpr int kPipeClosed = 128 + 13;

// A read or write of the catalogue (or of its scratch file) failed: the file
// named as it was found, and what is wrong with it.
std::string catalogueFailure(const std::string &given, int code, bool catalogue)
{
    const std::string found = unitfile::resolveFileName(given);
    std::error_code ec;
    const auto status = std::filesystem::status(unitfile::pathFromUtf8(found), ec);
    if (code == unitfile::kAccessDenied && !ec && std::filesystem::exists(status) &&
        !std::filesystem::is_regular_file(status)) {
        const char *what = std::filesystem::is_directory(status) ? "è una cartella" : "è un file speciale";
        return found + ": non è un file regolare ma " + what +
               (catalogue ? ", e solo un file regolare può essere il catalogo (" : " (") + unitfile::ioMessage(code) +
               ")";
    }
    return udtool::describeFailure(found, code);
}

// What the command line gave a command: its options and plain arguments.
struct Invocation {
    std::map<std::string, std::string> options; // "--bom" maps to ""
    std::vector<std::string> plain;

    bool has(const std::string &option) const { return options.count(option) != 0; }
    std::string option(const std::string &name) const
    {
        const auto it = options.find(name);
        return it == options.end() ? std::string() : it->second;
    }
    // The catalogue a command works on: a plain argument, or --file.
    std::string catalogue(std::size_t index) const
    {
        if (has("--file"))
            return option("--file");
        return plain.size() > index ? plain[index] : std::string(unitfile::kUnitFileName);
    }
};

struct Option {
    const char *name;
    const char *valueHelp; // what its value must be; nullptr for an option without one
};

struct Command {
    const char *name;
    std::vector<Option> options;
    std::size_t minPlain;
    std::size_t maxPlain;
    const char *plainHelp; // said when the plain arguments are too few or too many
    // The catalogue's place among the plain arguments (or --file).
    std::size_t catalogueIndex;
    std::function<int(const Invocation &)> run;
};

const Option kFile{"--file", "--file vuole il nome del catalogo"};

int runReplace(const Invocation &call)
{
    const std::string &number = call.plain[0];
    char *end = nullptr;
    errno = 0;
    const long k = std::strtol(number.c_str(), &end, 10);
    // Plain digits only, as list numbers the units: " 1", "+1", "-0" or "01"
    // is more likely a slip than the unit meant.
    const bool plain = !number.empty() && number.find_first_not_of("0123456789") == std::string::npos &&
                       (number == "0" || number[0] != '0');
    if (!plain || *end != '\0' || errno == ERANGE || k > 2147483647L)
        return usage("«" + number + "» non è un numero di unità");
    return udtool::replace(call.catalogue(2), static_cast<int>(k), call.plain[1]);
}

const std::vector<Command> &commands()
{
    static const std::vector<Command> table = {
        {"check",
         {},
         0,
         1,
         "check vuole al più il nome del catalogo",
         0,
         [](const Invocation &c) { return udtool::check(c.catalogue(0)); }},
        {"list",
         {},
         0,
         1,
         "list vuole al più il nome del catalogo",
         0,
         [](const Invocation &c) { return udtool::list(c.catalogue(0)); }},
        {"export",
         {{"--format", "--format vuole csv o json"}, {"--bom", nullptr}},
         0,
         1,
         "export vuole al più il nome del catalogo",
         0,
         [](const Invocation &c) {
             const std::string format = c.option("--format");
             if (format == "csv")
                 return udtool::exportCsv(c.catalogue(0), c.has("--bom"));
             if (format == "json")
                 return udtool::exportJson(c.catalogue(0), c.has("--bom"));
             return usage("export vuole --format csv oppure --format json");
         }},
        {"html",
         {{"--out", "--out vuole una cartella"}},
         0,
         1,
         "html vuole al più il nome del catalogo",
         0,
         [](const Invocation &c) {
             if (!c.has("--out"))
                 return usage("html vuole --out CARTELLA");
             return udtool::html(c.catalogue(0), c.option("--out"));
         }},
        {"add",
         {kFile},
         1,
         1,
         "add vuole un file JSON",
         1,
         [](const Invocation &c) { return udtool::add(c.catalogue(1), c.plain[0]); }},
        {"replace", {kFile}, 2, 2, "replace vuole il numero dell'unità e un file JSON", 2, runReplace},
        {"schema", {}, 0, 0, "schema non vuole argomenti", 0, [](const Invocation &) { return udtool::schema(); }},
    };
    return table;
}

// Reads the arguments a command was given; returns false (after saying why)
// for an option it does not take or a wrong number of arguments.
bool parse(const Command &command, const std::vector<std::string> &args, Invocation &call, int &status)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        const bool number = a.size() > 1 && std::isdigit(static_cast<unsigned char>(a[1]));
        if (a.size() < 2 || a[0] != '-' || number) {
            call.plain.push_back(a);
            continue;
        }
        const auto option =
            std::find_if(command.options.begin(), command.options.end(), [&](const Option &o) { return a == o.name; });
        if (option == command.options.end()) {
            status = usage("il comando " + std::string(command.name) + " non accetta l'opzione " + a);
            return false;
        }
        if (!option->valueHelp) {
            call.options[a];
        } else if (i + 1 < args.size()) {
            call.options[a] = args[++i];
        } else {
            status = usage(option->valueHelp);
            return false;
        }
    }
    if (call.plain.size() < command.minPlain || call.plain.size() > command.maxPlain) {
        status = usage(command.plainHelp);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    unitfile::ignoreFileSizeSignal();
#ifdef SIGPIPE
    // A reader that goes away shows as EPIPE on the write, handled below.
    std::signal(SIGPIPE, SIG_IGN);
#endif
#ifdef _WIN32
    // Arguments in UTF-8 from the wide command line, and output as bytes:
    // the exports are UTF-8 and the catalogue's lines end in CR LF already.
    std::vector<std::string> args = unitfile::win::arguments();
    if (!args.empty())
        args.erase(args.begin());
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
    (void)argc;
    (void)argv;
#else
    std::vector<std::string> args(argv + 1, argv + argc);
#endif
    if (args.empty())
        return usage("manca il comando");
    const std::string name = args.front();
    args.erase(args.begin());
    if (name == "--help" || name == "-h" || name == "help") {
        try {
            udtool::Output out;
            out << kHelp;
            out.flush();
            udtool::closeStandardOutput();
        } catch (const udtool::OutputClosed &) {
            return kPipeClosed;
        } catch (const udtool::FileFailure &e) {
            std::fprintf(stderr, "udtool: %s\n", e.what());
            return 2;
        }
        return 0;
    }
    const auto &table = commands();
    const auto command = std::find_if(table.begin(), table.end(), [&](const Command &c) { return name == c.name; });
    if (command == table.end())
        return usage("comando sconosciuto «" + name + "»");

    Invocation call;
    int status = 0;
    if (!parse(*command, args, call, status))
        return status;
    // The file a read or write failure concerns.
    const std::string subject = call.catalogue(command->catalogueIndex);
    try {
        const int status = command->run(call);
        udtool::closeStandardOutput();
        return status;
    } catch (const udtool::OutputClosed &) {
        return kPipeClosed;
    } catch (const udtool::FileFailure &e) {
        std::fprintf(stderr, "udtool: %s\n", e.what());
        return 2;
    } catch (const unitfile::IoError &e) {
        std::fprintf(stderr, "udtool: %s\n",
                     catalogueFailure(e.file().empty() ? subject : e.file(), e.code(), e.file().empty()).c_str());
        return 2;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "udtool: %s\n", e.what());
        return 2;
    }
}
