/*
 * Reads JSON by moving one pointer, m_at, forward through the text as the caller asks for keys,
 * items and values, so no document is built. A stack with one byte per open container decides
 * whether a comma is due, and the caller must read each member's value before asking for the next
 * one. String values come out as Windows-1252 and keys as UTF-8. An error throws at the current
 * position, which is turned into a line and column only then, so reading well-formed text pays
 * nothing for positions.
 */
#include "jsonreader.h"

#include "cp1252.h"

#include <algorithm>
#include <iterator>

namespace udtool {
namespace {

// Bytes a string can take over unchanged: ASCII is the same in UTF-8 and Windows-1252. The cast
// matters where char is signed, as a byte such as 0xE8 would otherwise compare as negative.
inline bool plainByte(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x20 && b < 0x80 && b != '"' && b != '\\';
}

// Splits the code point into groups of six bits from the low end, with the length marked in the
// lead byte. U+00E8 takes the second branch: 0xC0 | 3 gives 0xC3, and 0x80 | 0x28 gives 0xA8.
void appendUtf8(std::string &text, char32_t c)
{
    if (c < 0x80) {
        text.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        text.push_back(static_cast<char>(0xC0 | (c >> 6)));
        text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        text.push_back(static_cast<char>(0xE0 | (c >> 12)));
        text.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        text.push_back(static_cast<char>(0xF0 | (c >> 18)));
        text.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

} // namespace

JsonReader::JsonReader(JsonText text)
    : m_begin(text.bytes.data()), m_at(text.bytes.data()), m_end(text.bytes.data() + text.bytes.size()),
      m_marks(text.marks)
{
    // m_begin stays in front of the byte order mark, so its three bytes count in offsets and
    // columns, and a brace right after it is at column 4. Marks are offsets from the same start.
    if (text.bytes.substr(0, 3) == "\xEF\xBB\xBF")
        m_at += 3;
}

std::string JsonReader::where(std::size_t offset) const
{
    // Counted from the last mark at or before offset, or from the start.
    std::size_t from = 0, line = 1, column = 1;
    // Finds the first mark past offset, so the one before it is the nearest usable. This relies on
    // the marks being in order.
    const auto mark = std::upper_bound(m_marks.begin(), m_marks.end(), offset,
                                       [](std::size_t at, const SourceMark &m) { return at < m.offset; });
    if (mark != m_marks.begin()) {
        from = std::prev(mark)->offset;
        line = std::prev(mark)->line;
        column = std::prev(mark)->column;
    }
    // Only line breaks need counting; the column is the distance from the last one. With a break
    // at byte 4 and offset 7, from is 5 and the column 1 + 7 - 5 = 3. Columns count bytes, not
    // characters.
    for (std::size_t i = from; i < offset; ++i) {
        if (m_begin[i] == '\n') {
            ++line;
            from = i + 1;
            column = 1;
        }
    }
    return "riga " + std::to_string(line) + ", colonna " + std::to_string(column + offset - from);
}

void JsonReader::fail(const std::string &what) const
{
    // The position reported is m_at, so callers leave it at the fault before calling.
    throw JsonSyntax(where(offset()) + ": " + what);
}

JsonReader::Kind JsonReader::peek()
{
    skipSpace();
    if (m_at == m_end)
        fail("il testo finisce dove serve un valore");
    // Nothing is taken, and the first byte alone decides: a misspelt "txue" is a Boolean here and
    // fails in readBoolean().
    switch (*m_at) {
    case '{':
        return Kind::Object;
    case '[':
        return Kind::Array;
    case '"':
        return Kind::String;
    case 't':
    case 'f':
        return Kind::Boolean;
    case 'n':
        return Kind::Null;
    default:
        if (*m_at == '-' || (*m_at >= '0' && *m_at <= '9'))
            return Kind::Number;
        fail("qui serve un valore (un oggetto, un elenco, un testo, un numero, true, false o null)");
    }
}

void JsonReader::expect(char c, const char *what)
{
    skipSpace();
    if (m_at == m_end || *m_at != c)
        fail(what);
    ++m_at;
}

void JsonReader::open()
{
    // Tested before the push, so 512 containers may be open and the 513th fails. The stack is on
    // the heap, and its size is bounded by this.
    if (m_open.size() >= kMaxDepth)
        fail("troppi oggetti o elenchi uno dentro l'altro");
    m_open.push_back(kFirst);
}

void JsonReader::enterObject()
{
    expect('{', "qui serve un oggetto «{»");
    open();
}

void JsonReader::enterArray()
{
    expect('[', "qui serve un elenco «[»");
    open();
}

// Steps to the next member, or takes the close and drops the container's state. It needs an open
// container, since it looks at the top of m_open; after false, the top is the enclosing one.
bool JsonReader::nextInContainer(char close, const char *expected)
{
    skipSpace();
    if (m_at == m_end)
        fail(std::string("il testo finisce prima della chiusura «") + close + "»");
    unsigned char &state = m_open.back();
    // A close may come first or after a member; after a comma a member must.
    if (*m_at == close) {
        ++m_at;
        m_open.pop_back();
        return false;
    }
    if (!(state & kFirst)) {
        if (*m_at != ',')
            fail(expected);
        ++m_at;
    }
    // Cleared before the member is read, so a container nested in it finds this one already
    // waiting for a comma once it closes. A trailing comma is not caught here: for [1,] this
    // returns true, and reading the value then fails at the bracket.
    state = static_cast<unsigned char>(state & ~kFirst);
    return true;
}

bool JsonReader::nextKey(std::string_view &key)
{
    if (!nextInContainer('}', "qui serve «,» o «}»"))
        return false;
    skipSpace();
    if (m_at == m_end || *m_at != '"')
        fail("qui serve il nome di una voce, tra virgolette");
    // Most keys are plain ASCII and are given as they stand.
    const char *start = m_at + 1;
    // Scans with p and leaves m_at on the opening quote, where readUtf8() must start if the key
    // turns out not to be plain. Unterminated keys go that way too and fail there.
    const char *p = start;
    while (p < m_end && plainByte(*p))
        ++p;
    if (p < m_end && *p == '"') {
        key = std::string_view(start, static_cast<std::size_t>(p - start));
        m_at = p + 1;
    } else {
        readUtf8(m_key);
        key = m_key;
    }
    expect(':', "qui serve «:» dopo il nome della voce");
    return true;
}

bool JsonReader::nextItem()
{
    return nextInContainer(']', "qui serve «,» o «]»");
}

char32_t JsonReader::escapedCharacter()
{
    // At the backslash.
    if (m_end - m_at < 2)
        fail("il testo finisce dentro una stringa");
    const char c = m_at[1];
    m_at += 2;
    switch (c) {
    case '"':
        return '"';
    case '\\':
        return '\\';
    case '/':
        return '/';
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    case 'u':
        break;
    default:
        // Back to the backslash, so that the message points at the start of the escape.
        m_at -= 2;
        fail("sequenza di escape non valida in una stringa");
    }
    const auto hex4 = [this]() -> char32_t {
        if (m_end - m_at < 4)
            fail("\\u vuole quattro cifre esadecimali");
        char32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = m_at[i];
            int d = -1;
            if (h >= '0' && h <= '9')
                d = h - '0';
            else if (h >= 'a' && h <= 'f')
                d = h - 'a' + 10;
            else if (h >= 'A' && h <= 'F')
                d = h - 'A' + 10;
            if (d < 0)
                fail("\\u vuole quattro cifre esadecimali");
            // For 00e8 the value goes 0, 0, 14, 14 * 16 + 8 = 232. m_at moves only after all four
            // digits pass.
            value = value * 16 + static_cast<char32_t>(d);
        }
        m_at += 4;
        return value;
    };
    const char32_t first = hex4();
    if (first >= 0xDC00 && first < 0xE000)
        fail("un surrogato UTF-16 basso senza il suo alto");
    if (first < 0xD800 || first >= 0xDC00)
        return first;
    if (m_end - m_at < 2 || m_at[0] != '\\' || m_at[1] != 'u')
        fail("un surrogato UTF-16 alto senza il suo basso");
    m_at += 2;
    const char32_t second = hex4();
    if (second < 0xDC00 || second >= 0xE000)
        fail("un surrogato UTF-16 alto senza il suo basso");
    // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
    return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
}

char32_t JsonReader::multibyteCharacter()
{
    // At a lead byte of 0x80 or more.
    const cp1252::Utf8Char u = cp1252::decodeUtf8(std::string_view(m_at, static_cast<std::size_t>(m_end - m_at)));
    if (u.size == 0)
        fail("il testo non è UTF-8 valido");
    m_at += u.size;
    return u.ch;
}

bool JsonReader::readCp1252(std::string &bytes)
{
    bytes.clear();
    skipSpace();
    if (m_at == m_end || *m_at != '"')
        fail("qui serve un testo tra virgolette");
    ++m_at;
    bool encodable = true;
    // Reset for string values only; reading a key leaves the bits of the last value.
    m_controls = 0;
    for (;;) {
        const char *run = m_at;
        while (m_at < m_end && plainByte(*m_at))
            ++m_at;
        bytes.append(run, static_cast<std::size_t>(m_at - run));
        if (m_at == m_end)
            fail("il testo finisce dentro una stringa");
        const auto c = static_cast<unsigned char>(*m_at);
        char32_t ch;
        if (c == '"') {
            ++m_at;
            return encodable;
        } else if (c == '\\') {
            ch = escapedCharacter();
            if (ch < 0x20)
                m_controls |= std::uint32_t{1} << ch;
        } else if (c < 0x20) {
            fail("un carattere di controllo in una stringa va scritto come \\u00XX");
        } else {
            ch = multibyteCharacter();
        }
        const int b = cp1252::fromUnicode(ch);
        // A character without a byte is left out and reading goes on, so the reader ends past the
        // closing quote and the caller can continue after a false result.
        if (b < 0)
            encodable = false;
        else
            bytes.push_back(static_cast<char>(b));
    }
}

// The caller has already checked that m_at is on a quote.
void JsonReader::readUtf8(std::string &text)
{
    text.clear();
    ++m_at; // the opening quote
    for (;;) {
        const char *run = m_at;
        while (m_at < m_end && plainByte(*m_at))
            ++m_at;
        text.append(run, static_cast<std::size_t>(m_at - run));
        if (m_at == m_end)
            fail("il testo finisce dentro una stringa");
        const auto c = static_cast<unsigned char>(*m_at);
        if (c == '"') {
            ++m_at;
            return;
        }
        if (c < 0x20)
            fail("un carattere di controllo in una stringa va scritto come \\u00XX");
        appendUtf8(text, c == '\\' ? escapedCharacter() : multibyteCharacter());
    }
}

// Checks the form and returns a view into the text without computing a value, so no number is too
// large here.
std::string_view JsonReader::readNumber(bool &integer)
{
    skipSpace();
    const char *start = m_at;
    const auto digits = [this] {
        const char *from = m_at;
        while (m_at < m_end && *m_at >= '0' && *m_at <= '9')
            ++m_at;
        return m_at > from;
    };
    if (m_at < m_end && *m_at == '-')
        ++m_at;
    // A leading zero stands alone: 012 yields "0", and the digits left over fail at whatever is
    // read next.
    if (m_at < m_end && *m_at == '0')
        ++m_at;
    else if (!digits())
        fail("numero non valido");
    integer = true;
    if (m_at < m_end && *m_at == '.') {
        ++m_at;
        integer = false;
        if (!digits())
            fail("numero non valido");
    }
    if (m_at < m_end && (*m_at == 'e' || *m_at == 'E')) {
        ++m_at;
        integer = false;
        if (m_at < m_end && (*m_at == '+' || *m_at == '-'))
            ++m_at;
        if (!digits())
            fail("numero non valido");
    }
    return std::string_view(start, static_cast<std::size_t>(m_at - start));
}

void JsonReader::readLiteral(std::string_view word)
{
    skipSpace();
    if (std::string_view(m_at, static_cast<std::size_t>(m_end - m_at)).substr(0, word.size()) != word)
        fail("qui serve un valore (un oggetto, un elenco, un testo, un numero, true, false o null)");
    m_at += word.size();
}

bool JsonReader::readBoolean()
{
    skipSpace();
    using namespace std::string_view_literals;
    // Anything not starting with t is compared with "false", so a wrong value fails in
    // readLiteral() with m_at still on it.
    const bool value = m_at < m_end && *m_at == 't';
    readLiteral(value ? "true"sv : "false"sv);
    return value;
}

void JsonReader::finish()
{
    skipSpace();
    if (m_at != m_end)
        fail("altro testo dopo la fine del JSON");
}

} // namespace udtool
