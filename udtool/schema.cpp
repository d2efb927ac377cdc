// The JSON Schema of the export's units (docs/unit.schema.json), built from
// the field table so that it cannot come to describe other fields than the
// ones add reads.
#include "commands.h"

#include "fieldtable.h"
#include "output.h"
#include "unitformat.h"

#include <string>
#include <utility>
#include <vector>

namespace udtool {
namespace {

// Declared ahead because Json holds a vector of Member while Member holds a Json by value.
// std::vector may be named with an incomplete element type, as long as the type is complete before
// the vector's members are used.
struct Member;

// A JSON value, its members kept in the order they are written.
struct Json {
    // Selects which one of the fields below write() reads; the others keep their defaults and are
    // ignored.
    enum class Kind { String, Integer, Boolean, Array, Object };
    // object() relies on this default and never sets kind, so changing it would turn every object
    // into something else.
    Kind kind = Kind::Object;
    std::string text;
    long long number = 0;
    bool flag = false;
    std::vector<Json> items;
    std::vector<Member> members;
};

// A member of an object. A pair would need Json complete where Json itself
// is being declared, which not every standard library accepts.
struct Member {
    std::string key;
    Json value;
};

Json str(std::string text)
{
    Json j;
    j.kind = Json::Kind::String;
    j.text = std::move(text);
    return j;
}

// A number goes out through std::to_string, so only whole values can be represented.
Json integer(long long number)
{
    Json j;
    j.kind = Json::Kind::Integer;
    j.number = number;
    return j;
}

Json boolean(bool flag)
{
    Json j;
    j.kind = Json::Kind::Boolean;
    j.flag = flag;
    return j;
}

Json array(std::vector<Json> items)
{
    Json j;
    j.kind = Json::Kind::Array;
    j.items = std::move(items);
    return j;
}

Json object(std::vector<Member> members)
{
    Json j;
    j.members = std::move(members);
    return j;
}

// Appends text as a quoted JSON string. Bytes from 0x80 up pass through untouched, so UTF-8 text
// stays UTF-8. Backslashes are doubled, which is what lets the regular expressions below reach a
// schema reader intact: the two characters \n in a pattern are written \\n and read back as \n.
void writeString(std::string &out, const std::string &text)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        // Where char is signed, a byte such as 0xC3 is negative and would pass for a control
        // character in the comparison with 0x20; the unsigned copy prevents that.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (byte < 0x20) {
            out += "\\u00";
            out += hex[byte >> 4];
            out += hex[byte & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

// Two spaces a level, a member or item a line.
void write(std::string &out, const Json &j, std::size_t indent)
{
    // The caller has already placed the opening position, so indent only serves the lines inside
    // and the closing bracket.
    const std::string inner(indent + 2, ' ');
    switch (j.kind) {
    case Json::Kind::String:
        // Scalars return at once; arrays and objects break out of the switch to share the closing
        // bracket below.
        writeString(out, j.text);
        return;
    case Json::Kind::Integer:
        out += std::to_string(j.number);
        return;
    case Json::Kind::Boolean:
        out += j.flag ? "true" : "false";
        return;
    case Json::Kind::Array:
        out += "[\n";
        for (std::size_t i = 0; i < j.items.size(); ++i) {
            out += inner;
            write(out, j.items[i], indent + 2);
            // The comma goes between items only, since JSON allows none after the last.
            out += i + 1 < j.items.size() ? ",\n" : "\n";
        }
        break;
    case Json::Kind::Object:
        out += "{\n";
        for (std::size_t i = 0; i < j.members.size(); ++i) {
            out += inner;
            writeString(out, j.members[i].key);
            out += ": ";
            write(out, j.members[i].value, indent + 2);
            out += i + 1 < j.members.size() ? ",\n" : "\n";
        }
        break;
    }
    // Lines the bracket up with the line that opened the value. An empty array or object still
    // takes two lines, which is valid JSON.
    out.append(indent, ' ');
    out += j.kind == Json::Kind::Array ? ']' : '}';
}

// Builds a reference to a named definition: "campi" becomes {"$ref": "#/$defs/campi"}. The name
// must be one of the keys unitSchemaText() puts under $defs, or the reference points nowhere.
Json ref(const char *def)
{
    std::string to = "#/$defs/";
    to += def;
    return object({{"$ref", str(std::move(to))}});
}

// What add refuses in a plain line of any field: a line end, or a Ctrl-Z
// that would end the file.
const char *const kLineBreaks = R"([\n\r\x1a])";

// A field's plain form, then the form that keeps a stored line as it is.
Json fieldSchema(const unitfile::FieldSpec &f)
{
    std::string description = f.name;
    // Starts as an empty object, which in JSON Schema accepts anything. An encoding without a case
    // in the switch would therefore leave its field unrestricted.
    Json plain;
    switch (f.encoding) {
    case unitfile::FieldEncoding::Text:
        description += ": una riga di testo";
        // A pattern matches anywhere in the string unless anchored, so under "not" a single
        // forbidden character is enough to refuse the line.
        plain = object({{"type", str("string")}, {"not", object({{"pattern", str(kLineBreaks)}})}});
        if (f.position == unitfile::kTitlePosition) {
            description += ", non vuota";
            // Asks for at least one character above the space. It joins "type" and "not" in the
            // same object, and all three must hold.
            plain.members.push_back({"pattern", str(R"([^\x00-\x20])")});
        }
        break;
    case unitfile::FieldEncoding::Masked:
        description += ": al più ";
        description += std::to_string(f.width);
        description += " caratteri, le posizioni della sua casella";
        // maxLength counts characters, not UTF-8 bytes. As each character stands for one catalogue
        // byte, this is the same limit plainTextProblem() applies to line.size().
        plain = object({{"type", str("string")},
                        {"not", object({{"pattern", str(kLineBreaks)}})},
                        {"maxLength", integer(f.width)}});
        break;
    case unitfile::FieldEncoding::Option:
        description += ": il numero della scelta (-1 per nessuna): ";
        for (std::size_t i = 0; i < f.options.size(); ++i) {
            if (i > 0)
                description += ", ";
            // The number shown is the index in options, the same value the integer form accepts.
            description += std::to_string(i);
            description += " = ";
            description += f.options[i];
        }
        // With three options the range is -1 to 2. The size is made signed before 1 is taken away,
        // so an empty list gives a maximum of -1 instead of wrapping round.
        plain = object({{"type", str("integer")},
                        {"minimum", integer(-1)},
                        {"maximum", integer(static_cast<long long>(f.options.size()) - 1)}});
        break;
    case unitfile::FieldEncoding::Flag:
        description += ": la casella spuntata (true) o no (false)";
        plain = object({{"type", str("boolean")}});
        break;
    }
    // The plain form is a string, integer or boolean and the stored form an object, so a value can
    // match only one branch.
    return object({{"description", str(std::move(description))}, {"anyOf", array({plain, ref("come_salvato")})}});
}

// One pass over the field table gathers two things: every key, for the list a whole unit must
// hold, and a string property for each option field, for "opzioni".
Json unitSchema()
{
    std::vector<Member> optionTexts;
    std::vector<Json> keys;
    for (const unitfile::FieldSpec &f : unitfile::fieldTable()) {
        keys.push_back(str(f.key));
        if (f.encoding == unitfile::FieldEncoding::Option)
            optionTexts.push_back({f.key, object({{"type", str("string")}})});
    }
    // The outer object fixes the known members and requires "campi"; the final anyOf decides how
    // full it must be. A unit missing one key fails the first branch and passes only with
    // "completo": false. That branch also requires "completo", because "properties" checks a
    // member only when it is present and an absent one would slip through.
    return object({
        {"type", str("object")},
        {"properties",
         object({
             {"numero", object({{"description", str("Il numero con cui il programma carica l'unità: solo "
                                                    "indicativo, add aggiunge in fondo")},
                                {"type", str("integer")},
                                {"minimum", integer(0)}})},
             {"completo", object({{"description", str("false per un'unità incompleta nel catalogo, che add rifiuta")},
                                  {"type", str("boolean")}})},
             {"campi", ref("campi")},
             {"opzioni", object({{"description", str("Il testo di ogni scelta, per chi legge: add non lo usa")},
                                 {"type", str("object")},
                                 {"properties", object(std::move(optionTexts))},
                                 {"additionalProperties", boolean(false)}})},
             {"narrazione",
              object({{"description", str("Le righe della narrazione; nella forma semplice, senza ritorni a capo e "
                                          "non fatte solo di § e spazi")},
                      {"type", str("array")},
                      {"items",
                       object({{"anyOf",
                                array({object({{"type", str("string")},
                                               {"not", object({{"pattern",
                                                                str(R"([\n\r\x1a]|^[\x00-\x20]*§[\x00-\x20]*$)")}})}}),
                                       ref("come_salvato")})}})}})},
             {"marcatore", object({{"description", str("La riga che apre l'unità, quando non è il solo carattere "
                                                       "ç: ç con spazi intorno")},
                                   {"type", str("string")}})},
         })},
        {"required", array({str("campi")})},
        {"additionalProperties", boolean(false)},
        // A whole unit holds every field; one cut short says so.
        {"anyOf", array({object({{"properties", object({{"campi", object({{"required", array(std::move(keys))}})}})}}),
                         object({{"properties", object({{"completo", object({{"const", boolean(false)}})}})},
                                 {"required", array({str("completo")})}})})},
    });
}

// Describes each field but requires none, so that an incomplete unit can use the same definition;
// the list of required keys is in unitSchema().
Json fieldsSchema()
{
    std::vector<Member> fields;
    for (const unitfile::FieldSpec &f : unitfile::fieldTable())
        fields.push_back({f.key, fieldSchema(f)});
    std::string description = "I ";
    description += std::to_string(unitfile::kFieldCount);
    description += " campi, per chiave";
    return object({{"description", str(std::move(description))},
                   {"type", str("object")},
                   {"properties", object(std::move(fields))},
                   {"additionalProperties", boolean(false)}});
}

// The schema accepts any string here; the lines add still refuses are told only in the description
// at the top. The key is spelled out as a literal and has to stay equal to unitjson::kAsStored.
Json storedLineSchema()
{
    std::string description = "Una riga conservata com'è nel catalogo, quando la forma semplice non la renderebbe "
                              "uguale: una scelta fuori dall'elenco, un titolo vuoto, un LF, una casella che non "
                              "vale ";
    description += unitfile::kTicked;
    description += " o ";
    description += unitfile::kUnticked;
    description += "...";
    // Requiring the one key and allowing no others makes this an object of exactly one member.
    return object({{"description", str(std::move(description))},
                   {"type", str("object")},
                   {"properties", object({{"come_salvato", object({{"type", str("string")}})}})},
                   {"required", array({str("come_salvato")})},
                   {"additionalProperties", boolean(false)}});
}

std::string unitSchemaText()
{
    // The top level takes either one unit or an array of them, and both go through the same
    // "unita" definition. The three names under $defs are those passed to ref(), so renaming one
    // means changing both places.
    const Json schema = object({
        {"$schema", str("https://json-schema.org/draft/2020-12/schema")},
        {"title", str("Unità didattiche del catalogo Orbelo, come le scrive «udtool export --format json» e le "
                      "legge «udtool add»")},
        {"description",
         str("Un'unità, o un elenco di unità. I testi sono fatti di caratteri che Windows-1252 può conservare. Ogni "
             "campo si scrive nella forma semplice (il numero di una scelta, true o false per una casella, un testo "
             "senza ritorni a capo per gli altri) oppure, per conservare una riga del catalogo com'è, come "
             "{\"come_salvato\": \"la riga\"}. In ogni forma add rifiuta inoltre un CR, un Ctrl-Z (che chiuderebbe "
             "il file), un valore fatto solo del carattere ç con spazi al più (che aprirebbe un'unità) e una riga "
             "della narrazione fatta solo del carattere § (che la chiuderebbe).")},
        {"anyOf", array({ref("unita"), object({{"type", str("array")}, {"items", ref("unita")}})})},
        {"$defs", object({{"unita", unitSchema()}, {"campi", fieldsSchema()}, {"come_salvato", storedLineSchema()}})},
    });
    std::string out;
    write(out, schema, 0);
    out += '\n';
    return out;
}

} // namespace

int schema()
{
    Output out;
    // The temporary string lives until the end of this statement, by which time its bytes have
    // been copied into the buffer or written.
    out << unitSchemaText();
    // Needed for failures to be seen: the destructor also drains, but swallows exceptions. Zero is
    // returned only if this does not throw.
    out.flush();
    return 0;
}

} // namespace udtool
