/*
 * Carries out the commands that check, list and change a catalogue. Checking and listing read it
 * in one pass and print as they go. Adding and replacing take units from a JSON file and leave the
 * writing to the catalogue library. A refused save is printed to stderr and gives status 2, while
 * bad JSON or an unsuitable number of units leaves as an exception.
 */
#include "commands.h"

#include "catalogscan.h"
#include "cp1252.h"
#include "errors.h"
#include "fieldtable.h"
#include "fieldtext.h"
#include "filebytes.h"
#include "jsonreader.h"
#include "output.h"
#include "recordwriter.h"
#include "savemessages.h"
#include "textout.h"
#include "unitformat.h"
#include "unitjsonreader.h"

#include <charconv>
#include <cstdio>

namespace udtool {

// ---- check ---------------------------------------------------------------

int check(const std::string &catalogue)
{
    int found = 0;
    Output out;
    // Findings have to go through here, because the count decides both the closing line and the
    // exit status, which is 1 from the first finding on.
    const auto report = [&](const std::string &text) {
        out << text << "\n";
        ++found;
    };
    const auto name = [](int position) { return std::string(unitfile::field(position).name); };
    const unitfile::FileNotes notes = unitfile::scanCatalogue(
        catalogue,
        [&](const unitfile::ScannedRecord &r) {
            const unitfile::Unit &u = r.unit;
            // Most records are sound: their heading is made only when needed.
            const auto unit = [&r] {
                return "unità " + std::to_string(r.number) + " («" +
                       cp1252::toUtf8(r.unit.field(unitfile::kTitlePosition)) + "»): ";
            };
            // At most one of these three messages is given per record, so a record short of fields
            // that also lacks its terminator is reported only as short.
            if (r.titleIsMarker)
                report(unit() + "la riga del titolo è essa stessa un marcatore (ç): l'elenco dei titoli e il "
                                "caricamento numerano diversamente le unità che seguono");
            else if (u.fields.size() < static_cast<std::size_t>(unitfile::kFieldCount))
                report(unit() + "ha solo " + std::to_string(u.fields.size()) + " dei 43 campi prima " +
                       (u.terminator.empty() ? "dell'unità seguente o della fine del file" : "della fine"));
            else if (u.terminator.empty())
                report(unit() + "manca la riga di fine (§): il programma mostrerebbe nella narrazione anche ciò "
                                "che segue");
            // The break needs the positions in ascending order: with 20 fields present, the first
            // position above 20 ends the loop, and the option fields that are missing get no
            // message of their own.
            for (int position : unitfile::positionsOf(unitfile::FieldEncoding::Option)) {
                if (static_cast<std::size_t>(position) > u.fields.size())
                    break;
                // A field that is present but blank is reported too, since readsAsNumber rejects a
                // line that is empty or all spaces.
                if (!readsAsNumber(u.field(position)))
                    report(unit() + "il campo «" + name(position) + "» vale «" + cp1252::toUtf8(u.field(position)) +
                           "», che non è un numero: il programma interromperebbe il caricamento");
            }
            for (int position : r.lfFields)
                report(unit() + "la riga del campo «" + name(position) +
                       "» contiene un LF senza CR, che il programma tiene come testo");
            if (r.lfNarrativeLines)
                report(unit() + std::to_string(r.lfNarrativeLines) +
                       " righe della narrazione contengono un LF senza CR, che il programma tiene come testo");
            if (r.hiddenTerminatorLines)
                report(unit() + std::to_string(r.hiddenTerminatorLines) +
                       " righe della narrazione sono fatte solo di § e spazi: il programma non le mostra");
        },
        unitfile::Keep::TitleAndOptions);
    if (notes.linesBeforeFirstRecord)
        report(std::to_string(notes.linesBeforeFirstRecord) + " righe prima della prima unità: il programma le ignora");
    if (notes.lfLinesOutsideRecords)
        report(std::to_string(notes.lfLinesOutsideRecords) + " righe fuori dalle unità contengono un LF senza CR");
    // A Ctrl-Z that is the last byte hides nothing and is not reported.
    if (notes.ctrlZOffset >= 0 && notes.hiddenBytes > 0)
        report("un Ctrl-Z alla posizione " + std::to_string(notes.ctrlZOffset) + " nasconde i " +
               std::to_string(notes.hiddenBytes) + " byte che lo seguono: il programma non li legge");
    if (!found)
        out << "nessun problema trovato\n";
    out.flush();
    return found ? 1 : 0;
}

// ---- list ----------------------------------------------------------------

int list(const std::string &catalogue)
{
    // The titles as readTitles finds them, printed as they are found.
    unitfile::LineReader reader(catalogue);
    Output out;
    char number[24];
    // The line after a marker is taken as the title whatever it holds. If it is itself a marker it
    // is used up here and opens no unit, so the numbers from there on fall behind the loader's,
    // which counts every marker line.
    for (long long k = 0; reader.skipToMarker(); ++k) {
        const std::string_view title = reader.readLine();
        // The range stops one byte short of the buffer to leave room for the tab; the 19 digits a
        // long long can reach fit with space to spare.
        char *end = std::to_chars(number, number + sizeof number - 1, k).ptr;
        *end++ = '\t';
        out << std::string_view(number, static_cast<std::size_t>(end - number));
        textout::utf8(out, title);
        out << "\n";
    }
    out.flush();
    return 0;
}

// ---- add and replace -----------------------------------------------------

namespace {

// What a file of units says is wrong with it, said with the file's name.
std::runtime_error badUnits(const std::string &jsonFile, const std::exception &e, bool syntax)
{
    return std::runtime_error(jsonFile + ": " +
                              (syntax ? "il JSON non è valido (" + std::string(e.what()) + ")" : e.what()));
}

// Units from JSON are stored as exported, blank narrative lines included.
constexpr unitfile::RecordForm kAsExported{.keepBlankNarrativeLines = true};

} // namespace

int add(const std::string &catalogue, const std::string &jsonFile)
{
    const FileBytes json(jsonFile);
    std::size_t added = 0;
    try {
        added = unitfile::appendRecords(catalogue, unitjson::readRecords(json.view(), kAsExported));
    } catch (const JsonSyntax &e) {
        throw badUnits(jsonFile, e, true);
    } catch (const unitjson::Invalid &e) {
        throw badUnits(jsonFile, e, false);
    } catch (const unitfile::SaveRefused &refused) {
        std::fprintf(stderr, "udtool: %s\n", unitfile::refusalMessage(refused, catalogue).c_str());
        return 2;
    }
    // Appending nothing is an error: without this test a JSON file holding no units would end with
    // status 0.
    if (added == 0)
        throw std::runtime_error(jsonFile + ": nessuna unità");
    return 0;
}

int replace(const std::string &catalogue, int k, const std::string &jsonFile)
{
    const FileBytes json(jsonFile);
    // The second slot serves only to find out whether the file holds more than one unit.
    std::vector<unitfile::Unit> units(2);
    try {
        unitjson::UnitSource source(json.view());
        // The runtime_error thrown here and below passes both handlers, which take only the JSON
        // errors, so the file's name is not added twice.
        if (!source.next(units[0]))
            throw std::runtime_error(jsonFile + ": nessuna unità");
        if (source.next(units[1]))
            throw std::runtime_error(jsonFile + ": per sostituire serve una sola unità");
    } catch (const JsonSyntax &e) {
        throw badUnits(jsonFile, e, true);
    } catch (const unitjson::Invalid &e) {
        throw badUnits(jsonFile, e, false);
    }
    // Writing starts only after both reads, so an error found by either leaves the catalogue as it
    // was.
    try {
        const unitfile::WriteOutcome outcome = unitfile::writeRecord(k, catalogue, units[0], kAsExported);
        // This is a notice, not a failure: the new unit is already written and the status stays 0.
        if (outcome.oldRecordIncomplete)
            std::fprintf(stderr, "udtool: l'unità %d sostituita era incompleta; la nuova è stata chiusa con §\n", k);
    } catch (const unitfile::SaveRefused &refused) {
        std::fprintf(stderr, "udtool: %s\n", unitfile::refusalMessage(refused, catalogue).c_str());
        return 2;
    }
    return 0;
}

} // namespace udtool
