/*
 * Turns JSON text into units one at a time and refuses whatever the catalogue could not store.
 * UnitSource::next steps through the JsonReader and hands each object to a fresh UnitReader, which
 * fills the caller's Unit entry by entry and checks each value as it is read. Every reader works
 * on the same JsonReader, so values must be consumed strictly in text order. A refusal is thrown
 * as Invalid with the unit's index and the last marked place, and may leave the Unit half filled.
 * readRecords runs the whole loop and gathers the units into one batch.
 */
#include "unitjsonreader.h"

#include "fieldtable.h"
#include "textout.h"
#include "unitformat.h"
#include "unitjson.h"

#include <array>
#include <bitset>
#include <charconv>
#include <string>

namespace unitjson {

using unitfile::FieldEncoding;
using unitfile::FieldSpec;

namespace {

// Made anew for each unit, so the index and place used in messages never carry over from the one
// before. It only borrows the JsonReader, which must outlive it.
class UnitReader {
public:
    explicit UnitReader(udtool::JsonReader &reader) : r(reader) {}

    void read(std::size_t index, unitfile::Unit &unit);

private:
    // The saved offset is turned into a readable place only here, when a message is really needed.
    [[noreturn]] void invalid(const std::string &what) const
    {
        throw Invalid("unità " + std::to_string(m_index) + " (" + r.where(m_at) + "): " + what);
    }
    // Messages point at the last marked offset, not at the reader's current one. Call it once a
    // key or item is reached and before judging it, or the error is blamed on the entry before.
    void mark() { m_at = r.offset(); }
    static std::string named(const FieldSpec &f) { return std::string("il campo «") + f.key + "»"; }

    void readFields(unitfile::Unit &unit);
    void readField(const FieldSpec &f, std::string &line);
    void readOption(const FieldSpec &f, std::string &line);
    // The names of what is read are made only for a message.
    // Both say which of CR, LF and Ctrl-Z the line holds.
    template <typename Name>
    unsigned readAsStored(const Name &name, std::string &line);
    template <typename Name>
    unsigned readText(const Name &name, std::string &line);
    // The same, once the next value is known to be a string.
    template <typename Name>
    unsigned decodeText(const Name &name, std::string &line);
    void readOptionTexts();
    std::size_t readNarrative(unitfile::Unit &unit);

    udtool::JsonReader &r;
    std::size_t m_index = 0;
    std::size_t m_at = 0;
};

// Reads a number: true when it is a whole number, not below zero.
bool wholeNumber(udtool::JsonReader &r, bool &integer)
{
    const std::string_view n = r.readNumber(integer);
    // The sign is tested on the text, so "-0" is refused although its value is zero.
    return integer && n.front() != '-';
}

// The field of a key, tried first against the one expected there: fields
// mostly come in table order.
const FieldSpec *fieldOfKey(std::string_view key, std::size_t expected)
{
    const auto &table = unitfile::fieldTable();
    // A wrong guess costs only the lookup by key, so the order of keys changes speed and never the
    // result. The size test lets callers pass an index past the end.
    if (expected < table.size() && key == table[expected].key)
        return &table[expected];
    return unitfile::fieldByKey(key);
}

// The order must match kEntryNames: the index found there is both the switch case and the bit in
// seen. kEntries is the count of names and also means "not found".
enum Entry { Numero, Campi, Opzioni, Narrazione, Marcatore, Completo, kEntries };
constexpr std::array<std::string_view, kEntries> kEntryNames = {"numero",     "campi",     "opzioni",
                                                                "narrazione", "marcatore", "completo"};

void UnitReader::read(std::size_t index, unitfile::Unit &unit)
{
    m_index = index;
    mark();
    if (r.peek() != udtool::JsonReader::Kind::Object)
        invalid("ogni unità deve essere un oggetto JSON");
    // The unit may hold the one read before: its strings are reused.
    unit.marker.assign(1, unitfile::kMarker);
    // No JSON entry carries the terminator, so a unit read here always gets this one. The marker
    // set above is likewise a default, which «marcatore» may overwrite.
    unit.terminator.assign(1, unitfile::kTerminator);
    std::size_t lines = 0;
    std::bitset<kEntries> seen;
    r.enterObject();
    std::string_view key;
    while (r.nextKey(key)) {
        mark();
        std::size_t entry = 0;
        while (entry < kEntries && kEntryNames[entry] != key)
            ++entry;
        if (entry == kEntries)
            invalid("voce sconosciuta «" + std::string(key) + "»");
        // Tested before the value is read, so a repeated entry cannot overwrite what the first one
        // gave.
        if (seen[entry])
            invalid("la voce «" + std::string(key) + "» compare due volte");
        seen[entry] = true;
        bool integer = false;
        switch (entry) {
        case Numero:
            // Only informative: add appends, whatever the number says.
            if (r.peek() != udtool::JsonReader::Kind::Number || !wholeNumber(r, integer))
                invalid("«numero» vuole un numero intero, da 0 in su");
            break;
        case Campi:
            readFields(unit);
            break;
        case Opzioni:
            readOptionTexts();
            break;
        case Narrazione:
            lines = readNarrative(unit);
            break;
        case Marcatore:
            // The text is decoded into unit.marker first, and isMarker then judges what was just
            // stored. CR and Ctrl-Z are refused here separately, whatever isMarker says.
            if (readText([] { return std::string("il «marcatore»"); }, unit.marker) &
                    (udtool::textout::kHoldsCr | udtool::textout::kHoldsCtrlZ) ||
                !unitfile::isMarker(unit.marker))
                invalid("il «marcatore» deve essere il carattere ç, con spazi intorno al più");
            break;
        case Completo:
            if (r.peek() != udtool::JsonReader::Kind::Boolean)
                invalid("«completo» vuole true o false");
            // The entry may stand anywhere in the object, and false ends the reading at that
            // point. A value of true changes nothing.
            if (!r.readBoolean())
                invalid("l'unità è segnata come incompleta («completo»: false)");
            break;
        }
    }
    // Drops lines left by an earlier unit. If that one had five lines and this one has two, the
    // first two were overwritten and the other three are cut here. Without «narrazione» lines is
    // still 0, so nothing old survives.
    unit.narrative.resize(lines);
    mark();
    // «campi» is the only entry that must be there; the others may be left out.
    if (!seen[Campi])
        invalid("manca l'oggetto «campi»");
}

void UnitReader::readFields(unitfile::Unit &unit)
{
    if (r.peek() != udtool::JsonReader::Kind::Object)
        invalid("«campi» deve essere un oggetto");
    const auto &table = unitfile::fieldTable();
    unit.fields.resize(table.size()); // every line is read below, or missing
    std::bitset<unitfile::kFieldCount> seen;
    std::size_t next = 0;
    std::string_view key;
    r.enterObject();
    while (r.nextKey(key)) {
        mark();
        const FieldSpec *f = fieldOfKey(key, next);
        if (!f)
            invalid("campo sconosciuto «" + std::string(key) + "»");
        // Positions count from 1 and the table from 0: position 1 is table[0], unit.fields[0] and
        // bit 0 of seen.
        const auto i = static_cast<std::size_t>(f->position - 1);
        if (seen[i])
            invalid(named(table[i]) + " compare due volte");
        seen[i] = true;
        // The guess follows the field just found, not the number of keys read. After a jump to
        // index 7 the next key is tried at 8, so one key out of order does not spoil the guesses
        // after it.
        next = i + 1;
        readField(table[i], unit.fields[i]);
    }
    mark();
    // This check is what makes the resize above sound: a line kept from an earlier unit would
    // otherwise pass as this unit's value. The first missing field in table order is the one
    // named.
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (!seen[i])
            invalid("manca il campo «" + std::string(table[i].key) + "»");
    }
}

template <typename Name>
unsigned UnitReader::readText(const Name &name, std::string &line)
{
    if (r.peek() != udtool::JsonReader::Kind::String)
        invalid(name() + " vuole un testo");
    return decodeText(name, line);
}

template <typename Name>
unsigned UnitReader::decodeText(const Name &name, std::string &line)
{
    if (!r.readCp1252(line))
        invalid(name() + " contiene un carattere che il catalogo (Windows-1252) non può conservare");
    // Which of CR, LF and Ctrl-Z it holds, as lineBreakers would say.
    const std::uint32_t controls = r.controls();
    using namespace udtool::textout;
    // Bit n of controls stands for control character n, so a line with CR and LF has bits 13 and
    // 10 set (0x2400) and gives kHoldsCr | kHoldsLf.
    return (controls & (1u << '\r') ? kHoldsCr : 0u) | (controls & (1u << '\n') ? kHoldsLf : 0u) |
           (controls & (1u << 0x1A) ? kHoldsCtrlZ : 0u);
}

template <typename Name>
unsigned UnitReader::readAsStored(const Name &name, std::string &line)
{
    const auto form = [] { return std::string("{\"") + kAsStored + "\": \"…\"}"; };
    bool read = false;
    unsigned breakers = 0;
    std::string_view key;
    r.enterObject();
    while (r.nextKey(key)) {
        // Testing read as well refuses a second copy of the right key before it can replace the
        // line. An empty object never enters the loop and is caught after it.
        if (key != kAsStored || read)
            invalid(name() + ": la forma " + form() + " ha la sola voce «" + kAsStored + "»");
        breakers = readText(name, line);
        read = true;
    }
    if (!read)
        invalid(name() + ": la forma " + form() + " ha la sola voce «" + kAsStored + "»");
    return breakers;
}

// The JSON kind is looked at before the field's encoding, because an object means "as stored" for
// any field. Otherwise the encoding decides which kind is wanted: a number for an option, a
// boolean for a flag, a string for the rest.
void UnitReader::readField(const FieldSpec &f, std::string &line)
{
    using Kind = udtool::JsonReader::Kind;
    const auto name = [&f] { return named(f); };
    const Kind kind = r.peek();
    if (kind == Kind::Object) {
        // Kept as stored: any line the file can hold.
        if (const Problem p = storableProblem(line, readAsStored(name, line)); p != Problem::None)
            invalid(named(f) + " " + problemText(p));
        return;
    }
    const auto asStored = [] {
        return std::string("; una riga da conservare com'è si scrive {\"") + kAsStored + "\": \"…\"}";
    };
    switch (f.encoding) {
    case FieldEncoding::Option:
        if (kind != Kind::Number)
            invalid(named(f) + " ha un valore del tipo sbagliato: vuole il numero di una scelta, da -1 a " +
                    std::to_string(f.options.size() - 1) + asStored());
        readOption(f, line);
        return;
    case FieldEncoding::Flag:
        if (kind != Kind::Boolean)
            invalid(named(f) + " ha un valore del tipo sbagliato: vuole true o false" + asStored());
        // A fresh string: assigning the view in place trips GCC 12's -Wrestrict at -O3.
        line = std::string(r.readBoolean() ? unitfile::kTicked : unitfile::kUnticked);
        return;
    default:
        if (kind != Kind::String)
            invalid(named(f) + " ha un valore del tipo sbagliato: vuole un testo");
        const unsigned breakers = decodeText(name, line);
        // A line has two levels of refusal: not allowed as plain text, or not storable at all.
        // Only in the first case does the message suggest the as-stored form, since in the second
        // it would fail too.
        if (const Problem p = plainTextProblem(f, line, breakers); p != Problem::None) {
            std::string why = named(f) + " " + problemText(p);
            if (p == Problem::TooLong)
                why += " (" + std::to_string(f.width) + ")";
            // A line the file cannot hold at all is refused in any form.
            invalid(storableProblem(line, breakers) == Problem::None ? why + asStored() : why);
        }
        return;
    }
}

void UnitReader::readOption(const FieldSpec &f, std::string &line)
{
    bool integer = false;
    const std::string_view number = r.readNumber(integer);
    // Made signed before subtracting, so an empty list gives -1 and not a huge number. With three
    // choices last is 2, and -1, 0, 1 and 2 are accepted.
    const long long last = static_cast<long long>(f.options.size()) - 1;
    if (!integer)
        invalid(named(f) + " vale " + std::string(number) + ": vuole un numero intero, da -1 a " +
                std::to_string(last));
    long long value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // A number too long for long long comes back as an error from from_chars, so it is refused as
    // out of range like any other.
    if (error != std::errc() || end != number.data() + number.size() || value < -1 || value > last)
        invalid(named(f) + " vale " + std::string(number) + ", fuori dalle scelte (da -1 a " + std::to_string(last) +
                ")");
    // Written anew from the value and not copied from the JSON, so "-0" is stored as "0".
    line = std::to_string(value);
}

void UnitReader::readOptionTexts()
{
    // Shown for the reader only: add takes the options from «campi».
    if (r.peek() != udtool::JsonReader::Kind::Object)
        invalid("«opzioni» deve essere un oggetto");
    std::string text;
    std::string_view key;
    const auto &options = unitfile::positionsOf(FieldEncoding::Option);
    std::size_t next = 0;
    r.enterObject();
    while (r.nextKey(key)) {
        mark();
        // Positions count from 1 here too. Once the option fields run out, kFieldCount lies past
        // the table's last index and sends fieldOfKey straight to the lookup by key.
        const std::size_t expected =
            next < options.size() ? static_cast<std::size_t>(options[next] - 1) : unitfile::kFieldCount;
        const FieldSpec *f = fieldOfKey(key, expected);
        // Counts keys read, unlike next in readFields. If the first option is left out, each later
        // guess is one behind and falls back to the lookup, which is slower but gives the same
        // field.
        ++next;
        if (!f || f->encoding != FieldEncoding::Option)
            invalid("«opzioni»: «" + std::string(key) + "» non è un campo a scelte");
        if (r.peek() != udtool::JsonReader::Kind::String)
            invalid("«opzioni»: «" + std::string(key) + "» vuole un testo");
        // Decoded only to move past the value. The result is not checked because the text is
        // thrown away.
        r.readCp1252(text);
    }
}

// Returns how many lines were read and leaves any older ones behind them in place; read cuts the
// vector to that count.
std::size_t UnitReader::readNarrative(unitfile::Unit &unit)
{
    using Kind = udtool::JsonReader::Kind;
    if (r.peek() != Kind::Array)
        invalid("«narrazione» deve essere un elenco di righe");
    std::size_t count = 0;
    r.enterArray();
    while (r.nextItem()) {
        mark();
        const auto what = [count] { return "la riga " + std::to_string(count + 1) + " della «narrazione»"; };
        // Grows only when the strings left by earlier units run out. It must come before the
        // reference below is taken, as growing can move the lines.
        if (count == unit.narrative.size())
            unit.narrative.emplace_back();
        std::string &line = unit.narrative[count++];
        const Kind kind = r.peek();
        Problem p = Problem::None;
        unsigned breakers = 0;
        if (kind == Kind::Object) {
            breakers = readAsStored(what, line);
            p = storableNarrativeProblem(line, breakers);
        } else if (kind == Kind::String) {
            breakers = readText(what, line);
            p = plainNarrativeProblem(line, breakers);
        } else {
            invalid(what() + " deve essere un testo, o {\"" + kAsStored + "\": \"…\"}");
        }
        if (p != Problem::None) {
            std::string why = what() + " " + problemText(p);
            if (p == Problem::Marker)
                why = what() + " è fatta solo del carattere ç, che il programma leggerebbe come inizio di un'unità";
            invalid(why + (kind == Kind::String && storableNarrativeProblem(line, breakers) == Problem::None
                               ? std::string("; una riga da conservare com'è si scrive {\"") + kAsStored + "\": \"…\"}"
                               : std::string()));
        }
    }
    return count;
}

} // namespace

UnitSource::UnitSource(udtool::JsonText json) : m_reader(std::make_unique<udtool::JsonReader>(json))
{
    // Anything but an array is taken as a single unit; if it is not an object either,
    // UnitReader::read refuses it.
    m_array = m_reader->peek() == udtool::JsonReader::Kind::Array;
    if (m_array)
        m_reader->enterArray();
}

UnitSource::~UnitSource() = default;

bool UnitSource::next(unitfile::Unit &unit)
{
    if (m_done)
        return false;
    // Without an array m_count serves as the flag: 0 lets the one unit through, and 1 ends the
    // loop on the next call. Units are numbered from 0 in messages.
    if (m_array ? m_reader->nextItem() : m_count == 0) {
        UnitReader(*m_reader).read(m_count++, unit);
        return true;
    }
    // Reached only by the call that returns false, so a caller that stops after the last unit
    // leaves the end of the text unchecked.
    m_reader->finish();
    m_done = true;
    return false;
}

unitfile::RecordBatch readRecords(udtool::JsonText json, const unitfile::RecordForm &form)
{
    unitfile::RecordBatch records(form);
    // The records take fewer bytes than their JSON: room for them at once
    // spares copying them as they grow.
    records.reserve(json.bytes.size());
    UnitSource units(json);
    // One Unit serves the whole loop, so its strings keep their room from unit to unit. An
    // exception from any unit discards the local batch, and the caller gets all the records or
    // none.
    for (unitfile::Unit unit; units.next(unit);)
        records.add(unit);
    return records;
}

} // namespace unitjson
