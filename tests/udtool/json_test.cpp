// The JSON form of a unit: its keys, the published schema, round trips of
// lines Save would not write, and the strictness of what add takes.
#include "support.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The part of JSON Schema (draft 2020-12) that docs/unit.schema.json uses. A
// keyword outside it fails the check, so that the schema cannot come to say
// more than is checked here.
class Schema {
public:
    // A missing or malformed schema should show up here and not as a mismatch later: parse throws
    // on text that is not JSON, which fails the test that builds the Schema.
    Schema() : m_root(nlohmann::json::parse(readFile((fs::path(EXAMPLES_DIR) / "../docs/unit.schema.json").string())))
    {}

    // The first reason the document does not match, or "" when it does.
    std::string check(const nlohmann::json &document) const { return match(m_root, document, "$"); }
    // Lends the parsed schema so that a test can take its edge values from the same figures that
    // check applies. The reference lives no longer than the Schema object.
    const nlohmann::json &root() const { return m_root; }

private:
    // JSON Schema measures maxLength in characters while std::string counts bytes. Every byte
    // except the UTF-8 continuation bytes (10xxxxxx) is counted, so "§", stored as C2 A7, counts
    // as one and "è1" as two.
    static std::size_t characters(const std::string &utf8)
    {
        return static_cast<std::size_t>(std::count_if(
            utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    }

    // To JSON Schema a number with no fractional part is an integer however it is written: 3.0
    // truncates to 3 and compares equal, so it passes, while 1.5 truncates to 1 and does not.
    static bool isInteger(const nlohmann::json &v)
    {
        return v.is_number_integer() ||
               (v.is_number_float() && v.get<double>() == static_cast<double>(static_cast<long long>(v.get<double>())));
    }

    // Handles a single type name, as match passes it. A schema that gave a list of types would
    // throw when match converts it to a string.
    static bool ofType(const std::string &type, const nlohmann::json &v)
    {
        if (type == "object")
            return v.is_object();
        if (type == "array")
            return v.is_array();
        if (type == "string")
            return v.is_string();
        if (type == "boolean")
            return v.is_boolean();
        if (type == "integer")
            return v.is_number() && isInteger(v);
        if (type == "number")
            return v.is_number();
        if (type == "null")
            return v.is_null();
        // A misspelt type is a fault of the schema, so it throws. Returning false would report it
        // as a fault of the document, and under "not" it would even count as success.
        throw std::runtime_error("unknown type " + type);
    }

    // Limits are compared as doubles so that signed, unsigned and floating values share one scale.
    // An unsigned value is read as such first: 18446744073709551615 becomes about 1.8e19 and stays
    // above any small maximum, where a signed reading would turn it into -1.
    static double number(const nlohmann::json &v)
    {
        return v.is_number_unsigned() ? static_cast<double>(v.get<std::uint64_t>()) : v.get<double>();
    }

    // Walks schema and document together, calling itself for references, members, elements and
    // alternatives. The keywords of one schema add up: each one present must hold, and the first
    // that fails returns its reason, prefixed with the path in "at", such as "$[0].campi.titolo".
    // A returned text means that the document is wrong; an exception means that the schema uses
    // something this class cannot judge.
    std::string match(const nlohmann::json &schema, const nlohmann::json &v, const std::string &at) const
    {
        // "$schema", "title", "description" and "$defs" are let through without a check of their
        // own, since they constrain nothing by themselves. A keyword added here also needs its
        // check below, or it would be silently ignored.
        static const std::set<std::string> known = {"$schema",    "title",    "description",
                                                    "$defs",      "$ref",     "type",
                                                    "properties", "required", "additionalProperties",
                                                    "items",      "anyOf",    "not",
                                                    "const",      "minimum",  "maximum",
                                                    "maxLength",  "pattern"};
        // Runs before any value is judged, so an unknown keyword throws even where the value would
        // have failed anyway. Only schemas that the document leads to are looked at: the
        // definition of a member that the document lacks is not visited.
        for (const auto &item : schema.items()) {
            if (!known.count(item.key()))
                throw std::runtime_error("schema keyword not checked here: " + item.key());
        }
        // A reference does not end the check: when the target matches, the keywords standing
        // beside "$ref" are still applied.
        if (schema.contains("$ref")) {
            const std::string ref = schema["$ref"];
            // With a start position of 0, rfind tests for a prefix only. References into other
            // files or other places of the schema are refused.
            if (ref.rfind("#/$defs/", 0) != 0)
                throw std::runtime_error("unsupported $ref " + ref);
            // 8 is the length of "#/$defs/", so "#/$defs/campi" looks up "campi". The definition
            // has to exist, because indexing a const json neither creates nor reports a missing
            // key. The path stays the same, as the value has not changed.
            if (std::string why = match(m_root["$defs"][ref.substr(8)], v, at); !why.empty())
                return why;
        }
        if (schema.contains("type") && !ofType(schema["type"], v))
            return at + ": not of type " + schema["type"].get<std::string>();
        // The comparison is by JSON value, so the number 1 equals 1.0 but not the string "1".
        if (schema.contains("const") && v != schema["const"])
            return at + ": not " + schema["const"].dump();
        // As the standard has it, limits say nothing about values of another kind: a string passes
        // "minimum" untouched, and it is "type" that must exclude it. Both limits are inclusive.
        if (v.is_number()) {
            if (schema.contains("minimum") && number(v) < number(schema["minimum"]))
                return at + ": below the minimum";
            if (schema.contains("maximum") && number(v) > number(schema["maximum"]))
                return at + ": above the maximum";
        }
        if (v.is_string()) {
            const std::string text = v;
            if (schema.contains("maxLength") && characters(text) > schema["maxLength"].get<std::size_t>())
                return at + ": too long";
            // The search is not anchored, so a pattern that must cover the whole text needs its
            // own ^ and $. It also works on bytes: a letter outside ASCII is several units to the
            // expression, unlike in the count for maxLength.
            if (schema.contains("pattern") &&
                !std::regex_search(text, std::regex(schema["pattern"].get<std::string>())))
                return at + ": does not match " + schema["pattern"].get<std::string>();
        }
        if (v.is_object()) {
            // Without "required" the default is an empty array, and the loop does nothing.
            for (const auto &name : schema.value("required", nlohmann::json::array())) {
                if (!v.contains(name.get<std::string>()))
                    return at + ": lacks " + name.get<std::string>();
            }
            for (const auto &member : v.items()) {
                const std::string where = at + "." + member.key();
                // A member listed in "properties" is judged by its own schema only;
                // "additionalProperties" applies just to the names not listed there. Where neither
                // keyword speaks of a member, it is accepted.
                if (schema.contains("properties") && schema["properties"].contains(member.key())) {
                    if (std::string why = match(schema["properties"][member.key()], member.value(), where);
                        !why.empty())
                        return why;
                } else if (schema.contains("additionalProperties")) {
                    // The keyword has two forms: false refuses the member, and an object is a
                    // schema for its value. With true, neither branch applies and the member
                    // passes.
                    const auto &extra = schema["additionalProperties"];
                    if (extra.is_boolean() && !extra.get<bool>())
                        return where + ": not allowed";
                    if (extra.is_object())
                        if (std::string why = match(extra, member.value(), where); !why.empty())
                            return why;
                }
            }
        }
        // One schema serves for all elements, and an empty array passes. The index goes into the
        // path, so a fault in the third element is reported at "$[2]".
        if (v.is_array() && schema.contains("items")) {
            for (std::size_t i = 0; i < v.size(); ++i) {
                if (std::string why = match(schema["items"], v[i], at + "[" + std::to_string(i) + "]"); !why.empty())
                    return why;
            }
        }
        // Reasons pile up until an alternative matches, which clears them and stops the loop. As a
        // failed match always gives a non-empty reason, text left over means that none matched.
        if (schema.contains("anyOf")) {
            std::string whys;
            for (const auto &alternative : schema["anyOf"]) {
                const std::string why = match(alternative, v, at);
                if (why.empty()) {
                    whys.clear();
                    break;
                }
                // For a value 8 with the alternatives "integer up to 2" and "object", this gathers
                // "above the maximum" and "not of type object", each with its path and joined by "
                // / ".
                whys += (whys.empty() ? "" : " / ") + why;
            }
            if (!whys.empty())
                return at + ": none of the alternatives (" + whys + ")";
        }
        // Here an empty result, a match, is the failure. An unknown keyword inside "not" still
        // throws, so it cannot pass for a mismatch.
        if (schema.contains("not") && match(schema["not"], v, at).empty())
            return at + ": matches what is excluded";
        return "";
    }

    nlohmann::json m_root;
};

// A catalogue of lines that Save would never write, yet the file holds and
// the program reads: they go out and come back kept as stored.
std::string oddButReadableCatalogue()
{
    // The numbers index the stored lines of a unit, in file order. The lines not overwritten keep
    // the sample's ordinary values, so that odd and plain fields stand side by side in one unit.
    std::vector<std::string> first = sampleFields("");
    first[26] = "8";            // processore: past the last option, read as the last
    first[22] = " 1";           // autoprodotto: a number, written otherwise
    first[24] = "$1";           // lingua: hexadecimal
    first[30] = "x";            // scheda_audio: neither T nor F
    first[31] = "";             // stampante: empty
    first[4] = "Anna\nBianchi"; // compilatore: an LF without CR
    first[18] = "1234";         // giorni_totali: more than its 3 positions
    std::vector<std::string> second = sampleFields("   ");
    second[28] = "-1"; // categoria: none chosen, as Save writes it
    // The contrast with the line before matters: "-1" is spelt as Save spells it and is exported
    // as the plain number -1, while "+2" has to be kept as text or its sign would be lost.
    second[29] = "+2";
    // The byte A7 is § in the catalogue's single-byte encoding. The spaces around it make it an
    // ordinary narrative line; § alone is refused by add even when kept as stored. The second unit
    // has no narrative, which covers the empty list.
    return recordBytes(first, {"riga con\nun LF", " \xA7 ", "", "testo"}) + recordBytes(second, {});
}

} // namespace

// Compares the complete list of keys, so a key that is added, dropped or renamed fails alike.
// People write these names in files by hand, which makes a rename a break in the format.
TEST(Json, FieldsGoByKeysAPersonCanType)
{
    ScratchDir dir;
    writeFile("invio.dat", seed("two-records.dat"));
    const nlohmann::json units = nlohmann::json::parse(run("export --format json").out);
    std::vector<std::string> keys;
    for (const auto &field : units[0]["campi"].items())
        keys.push_back(field.key());
    // Sorting takes the order of export out of the comparison; a new key belongs at its
    // alphabetical place in the list below.
    std::sort(keys.begin(), keys.end());
    const std::vector<std::string> expected = {"abilita",
                                               "anno_edizione",
                                               "anno_scolastico",
                                               "area",
                                               "autoprodotto",
                                               "autore",
                                               "categoria",
                                               "cinepresa",
                                               "classe",
                                               "codice_scuola",
                                               "compilatore",
                                               "costo",
                                               "data_compilazione",
                                               "dispositivi_motori",
                                               "distributore",
                                               "fotocamera",
                                               "giornaliera_minuti",
                                               "giornaliera_minuti_ripetuti",
                                               "giornaliera_ore",
                                               "giorni_totali",
                                               "indirizzo",
                                               "lavoro",
                                               "lingua",
                                               "memoria_ram",
                                               "microfono",
                                               "modalita",
                                               "nome_prodotto",
                                               "ore_totali",
                                               "processore",
                                               "scheda_audio",
                                               "settimanale_ore",
                                               "sintesi_vocale",
                                               "sistema_operativo",
                                               "spazio",
                                               "stampante",
                                               "strumenti",
                                               "superiore_minuti",
                                               "superiore_ore",
                                               "supporto",
                                               "tavoletta_grafica",
                                               "tavoletta_tattile",
                                               "tipologia_handicap",
                                               "titolo"};
    EXPECT_EQ(keys, expected);
    // "opzioni" gives the text of the chosen option.
    EXPECT_EQ(units[0]["opzioni"]["sistema_operativo"], "WIN 95/98");
}

// The exporter and the schema are held together here: whatever export writes has to pass, from
// ordinary units to the odd ones.
TEST(Json, EveryExportMatchesThePublishedSchema)
{
    ScratchDir dir;
    const Schema schema;
    std::vector<std::pair<std::string, std::string>> catalogues = {{"examples", sample()},
                                                                   {"odd", oddButReadableCatalogue()}};
    // Takes in the whole folder, so a new seed is covered without a change here, and each one must
    // be a catalogue that export accepts.
    for (const auto &entry : fs::directory_iterator(SEEDS_DIR))
        catalogues.emplace_back(entry.path().filename().string(), readFile(entry.path().string()));
    for (const auto &[name, bytes] : catalogues) {
        writeFile("invio.dat", bytes);
        const ToolRun exported = run("export --format json");
        // Stops at the first failure, because the output of a failed export need not be JSON and
        // parsing it would throw.
        ASSERT_EQ(exported.status, 0) << name;
        // Comparing with "" instead of testing for emptiness makes a failure print the path and
        // the reason.
        EXPECT_EQ(schema.check(nlohmann::json::parse(exported.out)), "") << name;
    }
}

// The published schema is the one the field table makes, to the byte.
TEST(Json, ThePublishedSchemaIsTheGeneratedOne)
{
    ScratchDir dir;
    const ToolRun generated = run("schema");
    ASSERT_EQ(generated.status, 0) << readFile("udtool.err");
    const std::string published = readFile((fs::path(EXAMPLES_DIR) / "../docs/unit.schema.json").string());
    // EXPECT_TRUE on the comparison keeps a failure short: EXPECT_EQ would print both schemas in
    // full before the instructions.
    EXPECT_TRUE(generated.out == published)
        << "docs/unit.schema.json is not what the field table makes; regenerate it from the source folder with\n"
           "  build-x/udtool/udtool schema > docs/unit.schema.json\n"
           "(any build's udtool) and commit it";
}

// Two judges get the same text, the schema and the add command, and must agree on each case. The
// limits come from the schema, so if add had other limits, one of the edge cases would show it.
TEST(Json, TheSchemaRefusesWhatAddRefuses)
{
    ScratchDir dir;
    const Schema schema;
    writeFile("invio.dat", seed("two-records.dat"));
    const std::string unit = firstUnit(run("export --format json").out);
    // Each field at the edge of what it may hold, by the schema's own
    // figures: just inside is taken by both, just outside refused by both.
    std::vector<std::tuple<std::string, std::string, bool>> cases; // key, value, taken
    for (const auto &[key, field] : schema.root()["$defs"]["campi"]["properties"].items()) {
        // Relies on the order within "anyOf": the plain form of a field comes first, before the
        // "come_salvato" form. Reordering the alternatives in the schema would break the choice of
        // cases below.
        const auto &plain = field["anyOf"][0];
        // With a maximum of 2, the value 2 is taken, while 3, -2 and the text "0" are refused. The
        // lower edge tried is -2 because -1 is valid and stands for no choice.
        if (plain["type"] == "integer") {
            const int last = plain["maximum"];
            cases.emplace_back(key, std::to_string(last), true);
            cases.emplace_back(key, std::to_string(last + 1), false);
            cases.emplace_back(key, "-2", false);
            cases.emplace_back(key, "\"0\"", false);
        } else if (plain["type"] == "boolean") {
            cases.emplace_back(key, "false", true);
            cases.emplace_back(key, "\"T\"", false);
        } else if (plain.contains("maxLength")) {
            // For a width of 3, "999" is taken and "9999" refused.
            const std::size_t width = plain["maxLength"];
            cases.emplace_back(key, "\"" + std::string(width, '9') + "\"", true);
            cases.emplace_back(key, "\"" + std::string(width + 1, '9') + "\"", false);
        } else {
            // Text without a width is tried with a line feed instead. The doubled backslash leaves
            // a JSON escape in the file, so the text parses and it is the content that is refused;
            // the same content in the "come_salvato" form is taken.
            cases.emplace_back(key, "\"due\\nrighe\"", false);
            cases.emplace_back(key, "{\"come_salvato\": \"due\\nrighe\"}", true);
        }
        // Tried for every kind of field: the kept form allows no second member.
        cases.emplace_back(key, "{\"come_salvato\": \"x\", \"altro\": \"y\"}", false);
    }
    // A title of blanks only is refused when written plainly, yet accepted when it is marked as
    // kept.
    cases.emplace_back("titolo", "\"  \"", false);
    cases.emplace_back("titolo", "{\"come_salvato\": \"  \"}", true);
    for (const auto &[key, value, taken] : cases) {
        const std::string json = withValue(unit, key, value);
        writeFile("unit.json", json);
        // The catalogue is emptied for each case, so that no result depends on units added by the
        // cases before.
        writeFile("invio.dat", "");
        EXPECT_EQ(schema.check(nlohmann::json::parse(json)).empty(), taken) << key << ": " << value;
        EXPECT_EQ(run("add unit.json").status, taken ? 0 : 2) << key << ": " << value << "\n" << readFile("udtool.err");
    }
}

TEST(ExportAndAdd, LinesSaveWouldNotWriteComeBackKeptAsStored)
{
    ScratchDir dir;
    // An empty title and an option past the last: check finds nothing to
    // say, the program reads the unit, and so must add.
    std::vector<std::string> fields = sampleFields("");
    fields[26] = "8";
    writeFile("source.dat", recordBytes(fields, {"n"}));
    EXPECT_EQ(run("check source.dat").status, 0);

    const std::string catalogue = oddButReadableCatalogue();
    writeFile("source.dat", catalogue);
    // The same units travel with and without a byte order mark, and add must restore the same
    // bytes from both.
    for (const char *flags : {"", "--bom "}) {
        const ToolRun exported = run(std::string("export --format json ") + flags + "source.dat");
        ASSERT_EQ(exported.status, 0);
        // These are pieces of the exported text, so they depend on its spacing too. Two odd lines
        // are not among them, " 1" in autoprodotto and the empty stampante; in this test they rest
        // on the byte comparison at the end of the loop.
        for (const char *kept :
             {"\"titolo\": {\"come_salvato\": \"\"}", "\"processore\": {\"come_salvato\": \"8\"}",
              "\"lingua\": {\"come_salvato\": \"$1\"}", "\"scheda_audio\": {\"come_salvato\": \"x\"}",
              "\"compilatore\": {\"come_salvato\": \"Anna\\nBianchi\"}",
              "\"giorni_totali\": {\"come_salvato\": \"1234\"}", "{\"come_salvato\": \"riga con\\nun LF\"}",
              "{\"come_salvato\": \" § \"}", "\"categoria\": -1", "\"supporto\": {\"come_salvato\": \"+2\"}"})
            EXPECT_NE(exported.out.find(kept), std::string::npos) << kept;
        writeFile("units.json", exported.out);
        writeFile("invio.dat", "");
        ASSERT_EQ(run("add units.json").status, 0) << readFile("udtool.err");
        // Starting from an empty file, add has to rebuild the whole catalogue, so any line
        // normalised on the way out or in would show here.
        EXPECT_EQ(readFile("invio.dat"), catalogue);
    }
}

struct StrictCase {
    // Becomes part of the test's name, so it must be unique in the list and hold only letters,
    // digits and underscores.
    const char *name;
    const char *key; // the member whose value is changed ("" for the whole unit)
    // Raw JSON text, put in unescaped. It can therefore carry further members after the value: 0,
    // "numero": 0 produces the same entry twice, which a parsed object could not express.
    const char *value;
    // A part of the expected message; the rest of the error output is free to differ.
    const char *said;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StrictCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const StrictCase &c, std::ostream *os)
{
    *os << c.name;
}

class Strict : public ::testing::TestWithParam<StrictCase> {};

// Each case spoils one place in a unit that export has just written, so the refusal can be put
// down to that place alone.
TEST_P(Strict, AHandWrittenValueSaveWouldNotStoreIsRefused)
{
    ScratchDir dir;
    const std::string catalogue = seed("two-records.dat");
    writeFile("invio.dat", catalogue);
    const std::string unit = firstUnit(run("export --format json").out);
    const StrictCase &c = GetParam();
    // With an empty key the value is appended after the complete unit, which is how text after the
    // end of the JSON is tried.
    writeFile("unit.json", *c.key ? withValue(unit, c.key, c.value) : unit + c.value);
    // Both commands that read a unit must refuse it with the same message, and the catalogue must
    // keep its bytes. That last check also lets the second call start from the same file as the
    // first.
    for (const char *call : {"add unit.json", "replace 0 unit.json"}) {
        EXPECT_EQ(run(call).status, 2) << call;
        EXPECT_NE(readFile("udtool.err").find(c.said), std::string::npos) << readFile("udtool.err");
        EXPECT_EQ(readFile("invio.dat"), catalogue);
    }
}

// Some cases depend on details. In option_past_64_bits the number would become -1, a valid choice,
// if it wrapped to signed, so the message must quote it in full. A raw byte such as \x01 breaks
// the JSON syntax itself, while an escaped \\n parses and is refused for its content. The
// leading-zero cases name a line and column, so they change when export lays out a unit
// differently or adds a line before the field.
INSTANTIATE_TEST_SUITE_P(
    Values, Strict,
    ::testing::Values(
        StrictCase{"option_as_text", "lingua", "\"abc\"", "il campo «lingua» ha un valore del tipo sbagliato"},
        StrictCase{"option_number_as_text", "processore", "\"99\"",
                   "il campo «processore» ha un valore del tipo sbagliato"},
        StrictCase{"negative_option_as_text", "processore", "\"-5\"",
                   "il campo «processore» ha un valore del tipo sbagliato"},
        StrictCase{"option_past_64_bits", "processore", "18446744073709551615",
                   "il campo «processore» vale 18446744073709551615, fuori dalle scelte (da -1 a 2)"},
        StrictCase{"option_below_none", "lingua", "-2", "il campo «lingua» vale -2, fuori dalle scelte"},
        StrictCase{"option_with_a_fraction", "lingua", "1.5", "il campo «lingua» vale 1.5: vuole un numero intero"},
        StrictCase{"flag_as_text", "scheda_audio", "\"T\"", "il campo «scheda_audio» ha un valore del tipo sbagliato"},
        StrictCase{"flag_as_null", "stampante", "null", "il campo «stampante» ha un valore del tipo sbagliato"},
        StrictCase{"text_with_lf", "autore", "\"Luca\\nNeri\"", "il campo «autore» contiene un ritorno a capo (LF)"},
        StrictCase{"text_with_cr_kept_as_stored", "autore", "{\"come_salvato\": \"a\\rb\"}",
                   "il campo «autore» contiene un ritorno a capo (CR)"},
        StrictCase{"empty_title", "titolo", "\"\"", "il campo «titolo» è vuoto"},
        StrictCase{"masked_too_long", "giorni_totali", "\"1234\"", "il campo «giorni_totali» ha più caratteri"},
        StrictCase{"title_a_marker_even_kept", "titolo", "{\"come_salvato\": \" \xC3\xA7 \"}",
                   "il campo «titolo» è fatto solo del carattere ç"},
        StrictCase{"kept_as_stored_not_text", "titolo", "{\"come_salvato\": 8}", "il campo «titolo» vuole un testo"},
        StrictCase{"kept_as_stored_with_more", "titolo", "{\"come_salvato\": \"x\", \"nota\": \"y\"}",
                   "ha la sola voce «come_salvato»"},
        StrictCase{"narrative_with_lf", "narrazione", "[\"a\\nb\"]",
                   "la riga 1 della «narrazione» contiene un ritorno a capo (LF)"},
        StrictCase{"narrative_ends_the_unit", "narrazione", "[\"x\", {\"come_salvato\": \"\xC2\xA7\"}]",
                   "la riga 2 della «narrazione» è il solo carattere §"},
        StrictCase{"field_twice", "titolo", "\"Uno\", \"titolo\": \"Due\"", "il campo «titolo» compare due volte"},
        StrictCase{"number_below_zero", "numero", "-1", "«numero» vuole un numero intero, da 0 in su"},
        StrictCase{"number_with_a_fraction", "numero", "1.5", "«numero» vuole un numero intero, da 0 in su"},
        StrictCase{"marker_of_another_letter", "numero", "0, \"marcatore\": \"x\"",
                   "il «marcatore» deve essere il carattere ç, con spazi intorno al più"},
        StrictCase{"marker_with_a_cr", "numero", "0, \"marcatore\": \"\\u00e7\\r\"",
                   "il «marcatore» deve essere il carattere ç, con spazi intorno al più"},
        StrictCase{"marked_incomplete", "numero", "0, \"completo\": false",
                   "l'unità è segnata come incompleta («completo»: false)"},
        StrictCase{"complete_not_true_or_false", "numero", "0, \"completo\": 1", "«completo» vuole true o false"},
        StrictCase{"kept_as_stored_empty", "titolo", "{}", "ha la sola voce «come_salvato»"},
        StrictCase{"entry_twice", "numero", "0, \"numero\": 0", "la voce «numero» compare due volte"},
        StrictCase{"fields_twice", "opzioni", "{}, \"campi\": {}, \"x\": {", "la voce «campi» compare due volte"},
        StrictCase{"narrative_twice", "numero", "0, \"narrazione\": []", "la voce «narrazione» compare due volte"},
        StrictCase{"control_byte_in_text", "autore", "\"Luca\x01Neri\"",
                   "un carattere di controllo in una stringa va scritto come \\u00XX"},
        StrictCase{"tab_in_text", "autore", "\"Luca\tNeri\"",
                   "un carattere di controllo in una stringa va scritto come \\u00XX"},
        StrictCase{"control_byte_in_a_key", "titolo", "\"Uno\", \"ti\x1Ftolo\": \"Due\"",
                   "un carattere di controllo in una stringa va scritto come \\u00XX"},
        StrictCase{"number_with_a_leading_zero", "numero", "01", "(riga 2, colonna 13: qui serve «,» o «}»)"},
        StrictCase{"option_with_leading_zeros", "processore", "002", "(riga 30, colonna 18: qui serve «,» o «}»)"},
        StrictCase{"old_caption_as_key", "titolo", "\"Uno\", \"Titolo unità\": \"Due\"",
                   "campo sconosciuto «Titolo unità»"},
        StrictCase{"text_after_the_json", "", "\n]", "altro testo dopo la fine del JSON)"}),
    [](const auto &info) { return std::string(info.param.name); });
