#include "commands.h"

#include "catalogscan.h"
#include "errors.h"
#include "fieldtable.h"
#include "filenames.h"
#include "optionvalue.h"
#include "recordwriter.h"
#include "titleindex.h"
#include "unitformat.h"
#include "unitjson.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace fs = std::filesystem;

namespace udtool {
namespace {

using unitjson::toUtf8;

// Big writes to standard output, not one system call per line.
class Output {
public:
    Output() { m_buffer.reserve(1 << 20); }
    ~Output() { flush(); }
    Output &operator<<(std::string_view s)
    {
        m_buffer.append(s);
        if (m_buffer.size() >= (1 << 20))
            flush();
        return *this;
    }
    void flush()
    {
        std::fwrite(m_buffer.data(), 1, m_buffer.size(), stdout);
        m_buffer.clear();
    }

private:
    std::string m_buffer;
};

std::string titleOf(const catalogscan::Record &r)
{
    return r.fields.empty() ? std::string() : toUtf8(r.fields[0]);
}

bool isOption(int position)
{
    const auto &options = catalogscan::optionPositions();
    return std::find(options.begin(), options.end(), position) != options.end();
}

} // namespace

// ---- check ---------------------------------------------------------------

int check(const std::string &catalogue)
{
    int found = 0;
    Output out;
    const auto report = [&](const std::string &text) {
        out << text << "\n";
        ++found;
    };
    const auto &names = catalogscan::fieldNames();
    const catalogscan::FileNotes notes = catalogscan::scan(
        catalogue,
        [&](const catalogscan::Record &r) {
            // Most records are sound: their heading is made only when needed.
            const auto unit = [&r] { return "unità " + std::to_string(r.number) + " («" + titleOf(r) + "»): "; };
            if (r.titleIsMarker)
                report(unit() + "la riga del titolo è essa stessa un marcatore (ç): l'elenco dei titoli e il "
                                "caricamento numerano diversamente le unità che seguono");
            else if (r.fields.size() < static_cast<std::size_t>(unitfile::kFieldCount))
                report(unit() + "ha solo " + std::to_string(r.fields.size()) + " dei 43 campi prima " +
                       (r.terminated ? "della fine" : "dell'unità seguente o della fine del file"));
            else if (!r.terminated)
                report(unit() + "manca la riga di fine (§): il programma mostrerebbe nella narrazione anche ciò "
                                 "che segue");
            for (int position : catalogscan::optionPositions()) {
                const std::size_t i = static_cast<std::size_t>(position - 1);
                if (i >= r.fields.size())
                    break;
                try {
                    unitfile::parseOptionValue(r.fields[i]);
                } catch (const unitfile::ConvertError &) {
                    report(unit() + "il campo «" + names[i] + "» vale «" + toUtf8(r.fields[i]) +
                           "», che non è un numero: il programma interromperebbe il caricamento");
                }
            }
            for (int position : r.lfFields)
                report(unit() + "la riga del campo «" + names[static_cast<std::size_t>(position - 1)] +
                       "» contiene un LF senza CR, che il programma tiene come testo");
            if (r.lfNarrativeLines)
                report(unit() + std::to_string(r.lfNarrativeLines) +
                       " righe della narrazione contengono un LF senza CR, che il programma tiene come testo");
            if (r.hiddenTerminatorLines)
                report(unit() + std::to_string(r.hiddenTerminatorLines) +
                       " righe della narrazione sono fatte solo di § e spazi: il programma non le mostra");
        },
        catalogscan::Keep::TitleAndOptions);
    if (notes.linesBeforeFirstRecord)
        report(std::to_string(notes.linesBeforeFirstRecord) +
               " righe prima della prima unità: il programma le ignora");
    if (notes.lfLinesOutsideRecords)
        report(std::to_string(notes.lfLinesOutsideRecords) + " righe fuori dalle unità contengono un LF senza CR");
    if (notes.ctrlZOffset >= 0 && notes.hiddenBytes > 0)
        report("un Ctrl-Z alla posizione " + std::to_string(notes.ctrlZOffset) + " nasconde i " +
               std::to_string(notes.hiddenBytes) + " byte che lo seguono: il programma non li legge");
    if (!found)
        out << "nessun problema trovato\n";
    return found ? 1 : 0;
}

// ---- list ----------------------------------------------------------------

int list(const std::string &catalogue)
{
    std::vector<std::string> titles;
    unitfile::readTitles(catalogue, titles);
    Output out;
    for (std::size_t k = 0; k < titles.size(); ++k)
        out << std::to_string(k) << "\t" << toUtf8(titles[k]) << "\n";
    return 0;
}

// ---- export --------------------------------------------------------------

namespace {

std::string csvField(const std::string &text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

} // namespace

int exportAll(const std::string &catalogue, const std::string &format, bool bom)
{
    Output out;
    if (bom)
        out << "\xEF\xBB\xBF";
    const auto &names = catalogscan::fieldNames();
    if (format == "csv") {
        std::string header = "Numero";
        for (std::size_t i = 0; i < names.size(); ++i) {
            header += ',';
            header += csvField(names[i]);
            if (isOption(static_cast<int>(i) + 1)) {
                header += ',';
                header += csvField(names[i] + " (testo)");
            }
        }
        out << header << ",Narrazione,Completa\r\n";
    } else {
        out << "[";
    }
    bool first = true;
    catalogscan::scan(catalogue, [&](const catalogscan::Record &r) {
        if (format == "json") {
            out << (first ? "\n" : ",\n") << unitjson::fromRecord(r).dump(1, ' ', false,
                                                                          nlohmann::json::error_handler_t::strict);
            first = false;
            return;
        }
        std::string row = std::to_string(r.number);
        for (std::size_t i = 0; i < names.size(); ++i) {
            const int position = static_cast<int>(i) + 1;
            const std::string line = i < r.fields.size() ? r.fields[i] : std::string();
            std::string value = toUtf8(line);
            const auto encoding = unitfile::fieldTable()[i].encoding;
            if (encoding == unitfile::FieldEncoding::Flag && (line == "T" || line == "F"))
                value = line == "T" ? "true" : "false";
            row += ',';
            row += csvField(value);
            if (isOption(position)) {
                row += ',';
                row += csvField(unitjson::optionText(position, line));
            }
        }
        std::string narrative;
        for (const std::string &line : r.narrative) {
            if (!unitfile::isTerminator(line)) // as the program shows it
                narrative += (narrative.empty() ? "" : "\n") + toUtf8(line);
        }
        const bool complete = r.terminated && r.fields.size() == names.size();
        out << row << "," << csvField(narrative) << "," << (complete ? "true" : "false") << "\r\n";
    });
    if (format == "json")
        out << (first ? "]\n" : "\n]\n");
    return 0;
}

// ---- add and replace -----------------------------------------------------

namespace {

std::vector<unitjson::Unit> readUnits(const std::string &jsonFile, bool single)
{
    std::ifstream in(jsonFile, std::ios::binary);
    if (!in)
        throw std::runtime_error(jsonFile + ": impossibile leggere il file");
    unitjson::Json document;
    try {
        document = unitjson::Json::parse(in);
    } catch (const nlohmann::json::exception &e) {
        throw std::runtime_error(jsonFile + ": il JSON non è valido (" + std::string(e.what()) + ")");
    }
    std::vector<unitjson::Unit> units;
    const auto take = [&](const unitjson::Json &object, std::size_t index) {
        try {
            units.push_back(unitjson::toUnit(object));
        } catch (const unitjson::Invalid &e) {
            throw std::runtime_error(jsonFile + ": unità " + std::to_string(index) + ": " + e.what());
        }
    };
    if (document.is_array()) {
        for (std::size_t i = 0; i < document.size(); ++i)
            take(document[i], i);
    } else {
        take(document, 0);
    }
    if (units.empty())
        throw std::runtime_error(jsonFile + ": nessuna unità");
    if (single && units.size() != 1)
        throw std::runtime_error(jsonFile + ": per sostituire serve una sola unità");
    return units;
}

unitfile::RecordForm formOf(const unitjson::Unit &unit)
{
    unitfile::RecordForm form;
    form.keepBlankNarrativeLines = true;
    form.terminator = unit.terminator;
    return form;
}

std::string refusal(const unitfile::SaveRefused &refused, int k)
{
    switch (refused.reason()) {
    case unitfile::SaveRefused::Reason::RecordNotInFile:
        return "l'unità " + std::to_string(k) + " non è nel catalogo";
    case unitfile::SaveRefused::Reason::HiddenByCtrlZ:
        return "un Ctrl-Z prima della fine del catalogo nasconderebbe l'unità aggiunta";
    case unitfile::SaveRefused::Reason::LineEndInValue:
        break;
    }
    return "un valore contiene un ritorno a capo";
}

} // namespace

int add(const std::string &catalogue, const std::string &jsonFile)
{
    const std::vector<unitjson::Unit> units = readUnits(jsonFile, false);
    if (!fs::is_regular_file(unitfile::resolveFileName(catalogue)))
        throw unitfile::IoError(unitfile::kFileNotFound);
    for (const unitjson::Unit &unit : units) {
        try {
            unitfile::writeRecord(-1, catalogue, unit.values, unit.narrative, formOf(unit));
        } catch (const unitfile::SaveRefused &refused) {
            std::fprintf(stderr, "udtool: %s: %s; il catalogo non è stato modificato\n", catalogue.c_str(),
                         refusal(refused, -1).c_str());
            return 2;
        }
    }
    return 0;
}

int replace(const std::string &catalogue, int k, const std::string &jsonFile)
{
    const std::vector<unitjson::Unit> units = readUnits(jsonFile, true);
    try {
        const unitfile::WriteOutcome outcome =
            unitfile::writeRecord(k, catalogue, units[0].values, units[0].narrative, formOf(units[0]));
        if (outcome.oldRecordIncomplete)
            std::fprintf(stderr, "udtool: l'unità %d sostituita era incompleta; la nuova è stata chiusa con §\n", k);
    } catch (const unitfile::SaveRefused &refused) {
        std::fprintf(stderr, "udtool: %s: %s; il catalogo non è stato modificato\n", catalogue.c_str(),
                     refusal(refused, k).c_str());
        return 2;
    }
    return 0;
}

} // namespace udtool
