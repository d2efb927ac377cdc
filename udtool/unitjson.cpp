#include "unitjson.h"

#include "cp1252.h"
#include "errors.h"
#include "fieldtable.h"
#include "optionvalue.h"
#include "unitformat.h"

#include <algorithm>
#include <set>

namespace unitjson {
namespace {

using unitfile::FieldEncoding;

// UTF-8 to Windows-1252; Invalid when a character has no byte.
std::string toBytes(const std::string &utf8, const std::string &field)
{
    std::string out;
    if (!cp1252::fromUtf8(utf8, out))
        throw Invalid("il campo «" + field + "» contiene un carattere che il catalogo (Windows-1252) non può conservare");
    if (out.find('\r') != std::string::npos)
        throw Invalid("il campo «" + field + "» contiene un ritorno a capo (CR)");
    return out;
}

bool isCanonicalNumber(const std::string &line, std::int32_t &value)
{
    try {
        value = unitfile::parseOptionValue(line);
    } catch (const unitfile::ConvertError &) {
        return false;
    }
    return std::to_string(value) == line;
}

} // namespace

Json fromUnit(const unitfile::Unit &record, int number)
{
    Json unit;
    unit["numero"] = number;
    Json fields = Json::object();
    Json texts = Json::object();
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
        const unitfile::FieldSpec &spec = unitfile::fieldTable()[i];
        const std::string &line = record.fields[i];
        Json value = cp1252::toUtf8(line);
        std::int32_t n = 0;
        switch (spec.encoding) {
        case FieldEncoding::Option:
            // A number where the line is one as the program writes it;
            // otherwise the line itself, so that it can be restored.
            if (isCanonicalNumber(line, n))
                value = n;
            texts[spec.name] = unitfile::optionText(spec.position, line);
            break;
        case FieldEncoding::Flag:
            if (line == "T" || line == "F")
                value = line == "T";
            break;
        default:
            break;
        }
        fields[spec.name] = value;
    }
    unit["campi"] = fields;
    unit["opzioni"] = texts;
    Json narrative = Json::array();
    for (const std::string &line : record.narrative)
        narrative.push_back(cp1252::toUtf8(line));
    unit["narrazione"] = narrative;
    if (record.marker != std::string(1, unitfile::kMarker))
        unit["marcatore"] = cp1252::toUtf8(record.marker);
    if (!record.terminator.empty() && record.terminator != std::string(1, unitfile::kTerminator))
        unit["terminatore"] = cp1252::toUtf8(record.terminator);
    if (!record.complete())
        unit["completo"] = false;
    return unit;
}

unitfile::Unit toUnit(const Json &object)
{
    if (!object.is_object())
        throw Invalid("ogni unità deve essere un oggetto JSON");
    static const std::set<std::string> known = {"numero", "campi", "opzioni", "narrazione", "marcatore",
                                                "terminatore", "completo"};
    for (const auto &item : object.items()) {
        if (!known.count(item.key()))
            throw Invalid("voce sconosciuta «" + item.key() + "»");
    }
    if (object.contains("completo") && object["completo"] == false)
        throw Invalid("l'unità è segnata come incompleta («completo»: false)");
    if (!object.contains("campi") || !object["campi"].is_object())
        throw Invalid("manca l'oggetto «campi»");
    const Json &fields = object["campi"];
    for (const auto &item : fields.items()) {
        const auto &table = unitfile::fieldTable();
        if (std::none_of(table.begin(), table.end(), [&](const unitfile::FieldSpec &f) { return item.key() == f.name; }))
            throw Invalid("campo sconosciuto «" + item.key() + "»");
    }

    unitfile::Unit unit;
    if (object.contains("marcatore") && object["marcatore"].is_string())
        unit.marker = toBytes(object["marcatore"].get<std::string>(), "marcatore");
    if (!unitfile::isMarker(unit.marker))
        throw Invalid("il «marcatore» deve essere il carattere ç, con spazi intorno al più");
    for (const unitfile::FieldSpec &f : unitfile::fieldTable()) {
        const std::string name = f.name;
        if (!fields.contains(name))
            throw Invalid("manca il campo «" + name + "»");
        const Json &value = fields[name];
        std::string line;
        if (value.is_string()) {
            line = toBytes(value.get<std::string>(), name);
        } else if (f.encoding == unitfile::FieldEncoding::Option && value.is_number_integer()) {
            const auto n = value.get<long long>();
            if (n < -1 || n >= static_cast<long long>(f.options.size()))
                throw Invalid("il campo «" + name + "» vale " + std::to_string(n) + ", fuori dalle scelte (da -1 a " +
                              std::to_string(f.options.size() - 1) + ")");
            line = std::to_string(n);
        } else if (f.encoding == unitfile::FieldEncoding::Flag && value.is_boolean()) {
            line = value.get<bool>() ? "T" : "F";
        } else {
            throw Invalid("il campo «" + name + "» ha un valore del tipo sbagliato");
        }
        if (f.position == 1 && unitfile::isBlank(line))
            throw Invalid("il campo «" + name + "» è vuoto");
        unit.fields.push_back(line);
    }
    if (object.contains("narrazione")) {
        const Json &lines = object["narrazione"];
        if (!lines.is_array())
            throw Invalid("«narrazione» deve essere un elenco di righe");
        for (const Json &line : lines) {
            if (!line.is_string())
                throw Invalid("ogni riga della «narrazione» deve essere un testo");
            const std::string bytes = toBytes(line.get<std::string>(), "narrazione");
            if (bytes.find(unitfile::kCtrlZ) != std::string::npos)
                throw Invalid("una riga della «narrazione» contiene Ctrl-Z, che chiuderebbe il file");
            if (unitfile::isMarker(bytes) || bytes == std::string(1, unitfile::kTerminator))
                throw Invalid("una riga della «narrazione» è fatta solo di ç, o del solo §, che il programma "
                              "leggerebbe come inizio o fine di un'unità");
            unit.narrative.push_back(bytes);
        }
    }
    if (object.contains("terminatore") && object["terminatore"].is_string())
        unit.terminator = toBytes(object["terminatore"].get<std::string>(), "terminatore");
    if (!unitfile::isTerminator(unit.terminator))
        throw Invalid("il «terminatore» deve essere il carattere §, con spazi intorno al più");
    for (const unitfile::FieldSpec &f : unitfile::fieldTable()) {
        const std::string &value = unit.field(f.position);
        if (value.find(unitfile::kCtrlZ) != std::string::npos)
            throw Invalid(std::string("il campo «") + f.name + "» contiene Ctrl-Z, che chiuderebbe il file");
        if (unitfile::isMarker(value))
            throw Invalid(std::string("il campo «") + f.name + "» è fatto solo del carattere ç, che il programma "
                          "leggerebbe come inizio di un'unità");
    }
    return unit;
}

} // namespace unitjson
