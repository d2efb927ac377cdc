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

void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// UTF-8 to Windows-1252; Invalid when a character has no byte.
std::string toBytes(const std::string &utf8, const std::string &field)
{
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        char32_t c = 0;
        int extra = 0;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            extra = 2;
        } else {
            c = b & 0x07;
            extra = 3;
        }
        ++i;
        for (int e = 0; e < extra && i < utf8.size(); ++e, ++i)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
        const int byte = cp1252::fromUnicode(c);
        if (byte < 0)
            throw Invalid("il campo «" + field + "» contiene un carattere che il catalogo (Windows-1252) non può conservare");
        out.push_back(static_cast<char>(byte));
    }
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

const unitfile::FieldSpec &entryAt(int position)
{
    return unitfile::fieldTable()[static_cast<std::size_t>(position - 1)];
}

} // namespace

std::string toUtf8(const std::string &bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char b : bytes)
        appendUtf8(out, cp1252::toUnicode(b));
    return out;
}

std::string optionText(int position, const std::string &line)
{
    std::int32_t value = 0;
    try {
        value = unitfile::parseOptionValue(line);
    } catch (const unitfile::ConvertError &) {
        return {};
    }
    const auto &options = entryAt(position).options;
    if (value < -1)
        return {};
    if (value >= static_cast<std::int32_t>(options.size()))
        value = static_cast<std::int32_t>(options.size()) - 1;
    return value < 0 ? std::string() : std::string(options[static_cast<std::size_t>(value)]);
}

Json fromRecord(const catalogscan::Record &record)
{
    const auto &names = catalogscan::fieldNames();
    Json unit;
    unit["numero"] = record.number;
    Json fields = Json::object();
    Json texts = Json::object();
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
        const int position = static_cast<int>(i) + 1;
        const std::string &line = record.fields[i];
        Json value = toUtf8(line);
        std::int32_t number = 0;
        switch (entryAt(position).encoding) {
        case unitfile::FieldEncoding::Option:
            // A number where the line is one as the program writes it;
            // otherwise the line itself, so that it can be restored.
            if (isCanonicalNumber(line, number))
                value = number;
            texts[names[i]] = optionText(position, line);
            break;
        case unitfile::FieldEncoding::Flag:
            if (line == "T" || line == "F")
                value = line == "T";
            break;
        default:
            break;
        }
        fields[names[i]] = value;
    }
    unit["campi"] = fields;
    unit["opzioni"] = texts;
    Json narrative = Json::array();
    for (const std::string &line : record.narrative)
        narrative.push_back(toUtf8(line));
    unit["narrazione"] = narrative;
    if (record.marker != std::string(1, unitfile::kMarker))
        unit["marcatore"] = toUtf8(record.marker);
    if (record.terminated && record.terminator != std::string(1, unitfile::kTerminator))
        unit["terminatore"] = toUtf8(record.terminator);
    if (!record.terminated || record.fields.size() < static_cast<std::size_t>(unitfile::kFieldCount))
        unit["completo"] = false;
    return unit;
}

Unit toUnit(const Json &object)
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
    const auto &names = catalogscan::fieldNames();
    for (const auto &item : fields.items()) {
        if (std::find(names.begin(), names.end(), item.key()) == names.end())
            throw Invalid("campo sconosciuto «" + item.key() + "»");
    }

    Unit unit;
    unit.values.push_back(object.contains("marcatore") && object["marcatore"].is_string()
                              ? toBytes(object["marcatore"].get<std::string>(), "marcatore")
                              : std::string(1, unitfile::kMarker));
    if (!unitfile::isMarker(unit.values[0]))
        throw Invalid("il «marcatore» deve essere il carattere ç, con spazi intorno al più");
    for (int position = 1; position <= unitfile::kFieldCount; ++position) {
        const std::string &name = names[static_cast<std::size_t>(position - 1)];
        if (!fields.contains(name))
            throw Invalid("manca il campo «" + name + "»");
        const Json &value = fields[name];
        const unitfile::FieldSpec &f = entryAt(position);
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
        if (position == 1 && unitfile::isBlank(line))
            throw Invalid("il campo «" + name + "» è vuoto");
        unit.values.push_back(line);
    }
    if (object.contains("narrazione")) {
        const Json &lines = object["narrazione"];
        if (!lines.is_array())
            throw Invalid("«narrazione» deve essere un elenco di righe");
        for (const Json &line : lines) {
            if (!line.is_string())
                throw Invalid("ogni riga della «narrazione» deve essere un testo");
            const std::string bytes = toBytes(line.get<std::string>(), "narrazione");
            if (bytes.find('\x1A') != std::string::npos)
                throw Invalid("una riga della «narrazione» contiene Ctrl-Z, che chiuderebbe il file");
            if (unitfile::isMarker(bytes) || bytes == std::string(1, unitfile::kTerminator))
                throw Invalid("una riga della «narrazione» è fatta solo di ç, o del solo §, che il programma "
                              "leggerebbe come inizio o fine di un'unità");
            unit.narrative.push_back(bytes);
        }
    }
    unit.terminator = object.contains("terminatore") && object["terminatore"].is_string()
                          ? toBytes(object["terminatore"].get<std::string>(), "terminatore")
                          : std::string(1, unitfile::kTerminator);
    if (!unitfile::isTerminator(unit.terminator))
        throw Invalid("il «terminatore» deve essere il carattere §, con spazi intorno al più");
    for (std::size_t i = 1; i < unit.values.size(); ++i) {
        if (unit.values[i].find('\x1A') != std::string::npos)
            throw Invalid("il campo «" + names[i - 1] + "» contiene Ctrl-Z, che chiuderebbe il file");
        if (unitfile::isMarker(unit.values[i]))
            throw Invalid("il campo «" + names[i - 1] + "» è fatto solo del carattere ç, che il programma "
                          "leggerebbe come inizio di un'unità");
    }
    return unit;
}

} // namespace unitjson
