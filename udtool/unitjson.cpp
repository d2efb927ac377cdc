#include "unitjson.h"

#include "fieldtable.h"
#include "fieldtext.h"
#include "jsonreader.h"
#include "textout.h"
#include "unitformat.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <charconv>
#include <exception>
#include <thread>

namespace unitjson {
namespace {

using unitfile::FieldEncoding;
using unitfile::FieldSpec;
using unitfile::optionText;
using unitfile::plainOption;

// ---- what a line may be, plain or kept as stored --------------------------

enum class Problem { None, CarriageReturn, LineFeed, CtrlZ, Marker, Terminator, EndsRecord, BlankTitle, TooLong };

// What keeps a line from being stored at all, as a field or narrative line:
// it would split, end the readable content or open a new record. breakers
// says which of CR, LF and Ctrl-Z it holds.
Problem storableProblem(std::string_view line, unsigned breakers)
{
    if (breakers & udtool::textout::kHoldsCr)
        return Problem::CarriageReturn;
    if (breakers & udtool::textout::kHoldsCtrlZ)
        return Problem::CtrlZ;
    if (unitfile::isMarker(line))
        return Problem::Marker;
    return Problem::None;
}

// What keeps a text or masked field line from being written as a plain
// string: Save never stores a line end, an empty title, or more characters
// than a masked box has positions.
Problem plainTextProblem(const FieldSpec &f, std::string_view line, unsigned breakers)
{
    if (const Problem p = storableProblem(line, breakers); p != Problem::None)
        return p;
    if (breakers & udtool::textout::kHoldsLf)
        return Problem::LineFeed;
    if (f.position == unitfile::kTitlePosition && unitfile::isBlank(line))
        return Problem::BlankTitle;
    if (f.encoding == FieldEncoding::Masked && line.size() > static_cast<std::size_t>(f.width))
        return Problem::TooLong;
    return Problem::None;
}

Problem storableNarrativeProblem(std::string_view line, unsigned breakers)
{
    if (const Problem p = storableProblem(line, breakers); p != Problem::None)
        return p;
    if (line.size() == 1 && line[0] == unitfile::kTerminator)
        return Problem::EndsRecord;
    return Problem::None;
}

// A plain narrative line is one the program shows as written.
Problem plainNarrativeProblem(std::string_view line, unsigned breakers)
{
    if (const Problem p = storableNarrativeProblem(line, breakers); p != Problem::None)
        return p;
    if (breakers & udtool::textout::kHoldsLf)
        return Problem::LineFeed;
    if (unitfile::isTerminator(line))
        return Problem::Terminator;
    return Problem::None;
}


std::string problemText(Problem p)
{
    switch (p) {
    case Problem::None: break;
    case Problem::CarriageReturn: return "contiene un ritorno a capo (CR)";
    case Problem::LineFeed: return "contiene un ritorno a capo (LF)";
    case Problem::CtrlZ: return "contiene Ctrl-Z, che chiuderebbe il file";
    case Problem::Marker:
        return "è fatto solo del carattere ç (con spazi al più), che il programma leggerebbe come inizio di un'unità";
    case Problem::Terminator: return "è fatta solo di § e spazi: il programma non la mostrerebbe";
    case Problem::EndsRecord: return "è il solo carattere §, che chiuderebbe l'unità";
    case Problem::BlankTitle: return "è vuoto";
    case Problem::TooLong: return "ha più caratteri delle posizioni della sua casella";
    }
    return {};
}

// ---- writing ----------------------------------------------------------------

// Each field's ` "key": ` at its indent, in «campi» and «opzioni» alike.
const std::array<std::string, unitfile::kFieldCount> &memberStarts()
{
    static const auto starts = [] {
        std::array<std::string, unitfile::kFieldCount> out;
        for (const FieldSpec &f : unitfile::fieldTable())
            out[static_cast<std::size_t>(f.position - 1)] = std::string("  \"") + f.key + "\": ";
        return out;
    }();
    return starts;
}

void writeAsStored(udtool::Output &out, std::string_view line)
{
    out << "{\"" << kAsStored << "\": ";
    udtool::textout::jsonString(out, line);
    out << "}";
}

// A text line, plain or kept as stored (field is null for a narrative line).
// A line of common length is written as it is scanned, and put in the form
// that keeps it as stored afterwards in the rare case that it must be.
void writeLine(udtool::Output &out, const FieldSpec *field, std::string_view line)
{
    const auto plain = [&](unsigned breakers) {
        return (field ? plainTextProblem(*field, line, breakers) : plainNarrativeProblem(line, breakers)) ==
               Problem::None;
    };
    if (line.size() > udtool::Output::kMaxPiece / 16) {
        if (plain(udtool::textout::lineBreakers(line)))
            udtool::textout::jsonString(out, line);
        else
            writeAsStored(out, line);
        return;
    }
    out.reserve(line.size() * 7 + 64);
    const std::size_t at = out.buffered();
    out << "\"";
    const unsigned breakers = udtool::textout::jsonSaying(out, line);
    out << "\"";
    if (!plain(breakers)) {
        out.insert(at, std::string("{\"") + kAsStored + "\": ");
        out << "}";
    }
}

void writeNumber(udtool::Output &out, long long n)
{
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, n);
    out << std::string_view(digits, static_cast<std::size_t>(result.ptr - digits));
}

} // namespace

void write(udtool::Output &out, const unitfile::Unit &unit, int number)
{
    const auto &table = unitfile::fieldTable();
    const auto &starts = memberStarts();
    out << "{\n \"numero\": ";
    writeNumber(out, number);
    // Said first, as add refuses such a unit whatever else it holds.
    if (!unit.complete())
        out << ",\n \"completo\": false";
    out << ",\n \"campi\": {";
    const std::size_t fields = std::min(unit.fields.size(), table.size());
    for (std::size_t i = 0; i < fields; ++i) {
        const FieldSpec &f = table[i];
        const std::string &line = unit.fields[i];
        out << (i == 0 ? "\n" : ",\n") << starts[i];
        int value = 0;
        switch (f.encoding) {
        case FieldEncoding::Option:
            if (plainOption(f, line, value))
                writeNumber(out, value);
            else
                writeAsStored(out, line);
            break;
        case FieldEncoding::Flag:
            if (line == unitfile::kTicked || line == unitfile::kUnticked)
                out << (line == unitfile::kTicked ? "true" : "false");
            else
                writeAsStored(out, line);
            break;
        default:
            writeLine(out, &f, line);
            break;
        }
    }
    out << (fields ? "\n }" : "}") << ",\n \"opzioni\": {";
    bool first = true;
    for (std::size_t i = 0; i < fields; ++i) {
        const FieldSpec &f = table[i];
        if (f.encoding != FieldEncoding::Option)
            continue;
        out << (first ? "\n" : ",\n") << starts[i];
        // Option texts are UTF-8 already; none needs escaping.
        out << "\"" << optionText(f, unit.fields[i]) << "\"";
        first = false;
    }
    out << (first ? "}" : "\n }") << ",\n \"narrazione\": [";
    for (std::size_t i = 0; i < unit.narrative.size(); ++i) {
        const std::string &line = unit.narrative[i];
        out << (i == 0 ? "\n  " : ",\n  ");
        writeLine(out, nullptr, line);
    }
    out << (unit.narrative.empty() ? "]" : "\n ]");
    if (unit.marker != std::string_view(&unitfile::kMarker, 1)) {
        out << ",\n \"marcatore\": ";
        udtool::textout::jsonString(out, unit.marker);
    }
    out << "\n}";
}

// ---- reading ----------------------------------------------------------------

namespace {

class UnitReader {
public:
    explicit UnitReader(udtool::JsonReader &reader) : r(reader) {}

    void read(std::size_t index, unitfile::Unit &unit);

private:
    [[noreturn]] void invalid(const std::string &what) const
    {
        throw Invalid("unità " + std::to_string(m_index) + " (" + r.where(m_at) + "): " + what);
    }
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
    return integer && n.front() != '-';
}

// A unit's end line is always the § alone: readers take no other as its end.
// Each field's key in quotes, as it stands in the text.
const std::array<std::string, unitfile::kFieldCount> &quotedKeys()
{
    static const auto quoted = [] {
        std::array<std::string, unitfile::kFieldCount> keys;
        for (const FieldSpec &f : unitfile::fieldTable())
            keys[static_cast<std::size_t>(f.position - 1)] = std::string("\"") + f.key + "\"";
        return keys;
    }();
    return quoted;
}

std::string_view quotedKey(int position)
{
    return quotedKeys()[static_cast<std::size_t>(position - 1)];
}

// Each field's member in «campi» as export writes it, from the separator to
// the colon: ",\n  \"key\":" (no comma for the first). The reader then
// stands where the member's colon leaves any reader, for messages alike.
const std::array<std::string, unitfile::kFieldCount> &writtenMembers()
{
    static const auto written = [] {
        // What write() puts before each value, less the space after the colon.
        std::array<std::string, unitfile::kFieldCount> members;
        for (std::size_t i = 0; i < members.size(); ++i) {
            const std::string &start = memberStarts()[i];
            members[i] = (i == 0 ? "\n" : ",\n") + start.substr(0, start.size() - 1);
        }
        return members;
    }();
    return written;
}

// A field's key, as a view that knows its size.
std::string_view keyOf(int position)
{
    const std::string_view quoted = quotedKey(position);
    return quoted.substr(1, quoted.size() - 2);
}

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
        case Campi: readFields(unit); break;
        case Opzioni: readOptionTexts(); break;
        case Narrazione: lines = readNarrative(unit); break;
        case Marcatore:
            if (readText([] { return std::string("il «marcatore»"); }, unit.marker) &
                    (udtool::textout::kHoldsCr | udtool::textout::kHoldsCtrlZ) ||
                !unitfile::isMarker(unit.marker))
                invalid("il «marcatore» deve essere il carattere ç, con spazi intorno al più");
            break;
        case Completo:
            if (r.peek() != udtool::JsonReader::Kind::Boolean)
                invalid("«completo» vuole true o false");
            if (!r.readBoolean())
                invalid("l'unità è segnata come incompleta («completo»: false)");
            break;
        }
    }
    unit.narrative.resize(lines);
    mark();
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
    // Fields mostly come in table order: each key is tried against the one
    // after the last first.
    const auto &quoted = quotedKeys();
    const auto &written = writtenMembers();
    std::size_t next = 0;
    std::string_view key;
    r.enterObject();
    for (;;) {
        // Most exports hold the fields in order, as export writes them.
        if (next < table.size() && r.nextKeyAsWritten(written[next])) {
            key = std::string_view(quoted[next]).substr(1, quoted[next].size() - 2);
        } else if (!r.nextKey(key, next < table.size() ? std::string_view(quoted[next]) : std::string_view("\"\""))) {
            break;
        }
        mark();
        std::size_t i = next;
        // The key expected is given back as a view into it.
        if (i >= table.size() || (key.data() != quoted[i].data() + 1 && key != keyOf(static_cast<int>(i) + 1))) {
            const FieldSpec *f = unitfile::fieldByKey(key);
            if (!f)
                invalid("campo sconosciuto «" + std::string(key) + "»");
            i = static_cast<std::size_t>(f->position - 1);
        }
        if (seen[i])
            invalid(named(table[i]) + " compare due volte");
        seen[i] = true;
        next = i + 1;
        readField(table[i], unit.fields[i]);
    }
    mark();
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
        if (key != kAsStored || read)
            invalid(name() + ": la forma " + form() + " ha la sola voce «" + kAsStored + "»");
        breakers = readText(name, line);
        read = true;
    }
    if (!read)
        invalid(name() + ": la forma " + form() + " ha la sola voce «" + kAsStored + "»");
    return breakers;
}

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
    const auto asStored = [] { return std::string("; una riga da conservare com'è si scrive {\"") + kAsStored + "\": \"…\"}"; };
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
        line.assign(r.readBoolean() ? unitfile::kTicked : unitfile::kUnticked);
        return;
    default:
        if (kind != Kind::String)
            invalid(named(f) + " ha un valore del tipo sbagliato: vuole un testo");
        const unsigned breakers = decodeText(name, line);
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
    const long long last = static_cast<long long>(f.options.size()) - 1;
    if (!integer)
        invalid(named(f) + " vale " + std::string(number) + ": vuole un numero intero, da -1 a " +
                std::to_string(last));
    long long value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size() || value < -1 || value > last)
        invalid(named(f) + " vale " + std::string(number) + ", fuori dalle scelte (da -1 a " + std::to_string(last) +
                ")");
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
    while (r.nextKey(key, next < options.size() ? quotedKey(options[next]) : std::string_view("\"\""))) {
        mark();
        const FieldSpec *f = next < options.size() && key == keyOf(options[next])
                                 ? &unitfile::field(options[next])
                                 : unitfile::fieldByKey(key);
        ++next;
        if (!f || f->encoding != FieldEncoding::Option)
            invalid("«opzioni»: «" + std::string(key) + "» non è un campo a scelte");
        if (r.peek() != udtool::JsonReader::Kind::String)
            invalid("«opzioni»: «" + std::string(key) + "» vuole un testo");
        r.readCp1252(text);
    }
}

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
    m_array = m_reader->peek() == udtool::JsonReader::Kind::Array;
    if (m_array)
        m_reader->enterArray();
}

UnitSource::UnitSource(udtool::JsonText json, std::size_t from)
    : m_reader(std::make_unique<udtool::JsonReader>(json, from)), m_array(true)
{
}

UnitSource::~UnitSource() = default;

bool UnitSource::next(unitfile::Unit &unit)
{
    if (m_done)
        return false;
    if (m_array ? m_reader->nextItem() : m_count == 0) {
        if (m_stop && m_reader->valueOffset() == *m_stop) {
            m_stopped = true;
            m_done = true;
            return false;
        }
        UnitReader(*m_reader).read(m_count++, unit);
        return true;
    }
    m_reader->finish();
    m_done = true;
    return false;
}

namespace {

// Where a unit of the top-level array may start, at or after from: a '{'
// after "}," with a line end in the space around the comma, and opening
// with one of a unit's keys. A raw line end is never inside a string, so
// all of these are tokens; whether they are at the array's own level only
// the reader from before can tell.
std::size_t unitStartAfter(std::string_view json, std::size_t from)
{
    const std::size_t size = json.size();
    for (std::size_t at = from; (at = json.find('\n', at)) != std::string_view::npos; ++at) {
        std::size_t back = at;
        while (back > 0 && udtool::JsonReader::isSpace(json[back - 1]))
            --back;
        std::size_t ahead = at + 1;
        while (ahead < size && udtool::JsonReader::isSpace(json[ahead]))
            ++ahead;
        if (back == 0 || ahead == size)
            continue;
        std::size_t brace = std::string_view::npos;
        if (json[back - 1] == '}' && json[ahead] == ',') {
            brace = ahead + 1;
            while (brace < size && udtool::JsonReader::isSpace(json[brace]))
                ++brace;
        } else if (json[back - 1] == ',' && json[ahead] == '{') {
            std::size_t close = back - 1;
            while (close > 0 && udtool::JsonReader::isSpace(json[close - 1]))
                --close;
            if (close > 0 && json[close - 1] == '}')
                brace = ahead;
        }
        if (brace >= size || json[brace] != '{')
            continue;
        std::size_t key = brace + 1;
        while (key < size && udtool::JsonReader::isSpace(json[key]))
            ++key;
        const std::string_view rest = json.substr(key);
        for (const std::string_view entry : kEntryNames) {
            if (rest.size() > entry.size() + 2 && rest[0] == '"' && rest.substr(1, entry.size()) == entry &&
                rest[entry.size() + 1] == '"')
                return brace;
        }
        at = brace;
    }
    return std::string_view::npos;
}

struct Part {
    std::size_t from = 0;
    std::optional<std::size_t> stop;
    unitfile::RecordBatch batch;
    bool stopped = false;
    std::exception_ptr error;
};

void readPart(udtool::JsonText json, Part &part)
{
    try {
        UnitSource units = part.from == 0 ? UnitSource(json) : UnitSource(json, part.from);
        if (part.stop)
            units.stopAt(*part.stop);
        for (unitfile::Unit unit; units.next(unit);)
            part.batch.add(unit);
        part.stopped = units.stopped();
    } catch (...) {
        part.error = std::current_exception();
    }
}

std::vector<unitfile::RecordBatch> readAlone(udtool::JsonText json, const unitfile::RecordForm &form)
{
    std::vector<unitfile::RecordBatch> batches(1, unitfile::RecordBatch(form));
    UnitSource units(json);
    for (unitfile::Unit unit; units.next(unit);)
        batches.front().add(unit);
    return batches;
}

} // namespace

std::vector<unitfile::RecordBatch> readRecords(udtool::JsonText json, const unitfile::RecordForm &form,
                                               const Sharing &sharing)
{
    // Below a few megabytes a part, another thread costs more than it saves.
    const std::size_t machine = sharing.threads ? sharing.threads : std::max(1u, std::thread::hardware_concurrency());
    const std::size_t threads =
        std::min<std::size_t>({machine, 8, json.bytes.size() / std::max<std::size_t>(1, sharing.minimumPart)});
    if (threads < 2)
        return readAlone(json, form);
    std::vector<Part> parts(1, Part{0, {}, unitfile::RecordBatch(form), false, {}});
    for (std::size_t t = 1; t < threads; ++t) {
        const std::size_t from =
            unitStartAfter(json.bytes, std::max(json.bytes.size() / threads * t, parts.back().from + 1));
        if (from == std::string_view::npos)
            break;
        parts.back().stop = from;
        parts.push_back(Part{from, {}, unitfile::RecordBatch(form), false, {}});
    }
    if (parts.size() < 2)
        return readAlone(json, form);
    {
        std::vector<std::jthread> others;
        for (std::size_t t = 1; t < parts.size(); ++t)
            others.emplace_back([json, &part = parts[t]] { readPart(json, part); });
        readPart(json, parts.front());
    }
    // A part counts when the one before ended exactly where it begins.
    std::vector<unitfile::RecordBatch> batches;
    for (std::size_t t = 0; t < parts.size(); ++t) {
        if (parts[t].error) {
            if (t == 0)
                std::rethrow_exception(parts[t].error);
            // The fault is real, but only a reader from the start numbers
            // the unit rightly.
            return readAlone(json, form);
        }
        batches.push_back(std::move(parts[t].batch));
        if (!parts[t].stopped)
            break;
    }
    return batches;
}

} // namespace unitjson
