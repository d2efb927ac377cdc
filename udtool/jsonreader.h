#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A strict reader of JSON text (RFC 8259) held in memory, pulled value by
// value by its caller, that turns strings into Windows-1252 bytes as it
// reads them: units are read from large exports without building a
// document first. Our own rather than a library's SAX parser, because its
// messages say in Italian what is wrong at the line and column where it
// is, counted across the white space the file reader left out.
namespace udtool {

// JSON that is not well formed; the message (Italian) says what and where.
class JsonSyntax : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where a byte of a text held in memory lies in the file it was read from,
// when long runs of white space were left out as the file was read: the
// byte at offset in the text is at line and column there, and the bytes
// after it count on from it.
struct SourceMark {
    std::size_t offset;
    std::size_t line;
    std::size_t column;
};

// A JSON text in memory, with its marks in order of offset: none when the
// text is the file as it is.
struct JsonText {
    JsonText(std::string_view text, std::span<const SourceMark> textMarks = {}) : bytes(text), marks(textMarks) {}

    std::string_view bytes;
    std::span<const SourceMark> marks;
};

class JsonReader {
public:
    enum class Kind { Object, Array, String, Number, Boolean, Null };

    // Objects and arrays open at once, at most.
    static constexpr std::size_t kMaxDepth = 512;

    // A UTF-8 byte order mark in front of the text is passed over.
    explicit JsonReader(JsonText text);

    // JSON's white space between tokens.
    static bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

    // The kind of the next value. Throws JsonSyntax when none can start here.
    Kind peek();

    // An object: enterObject() takes its '{'; each nextKey() gives the next
    // member's key (the view lasts until the next call) and leaves the
    // reader at its value; false once the '}' is taken.
    void enterObject();
    bool nextKey(std::string_view &key);
    // An array, likewise: nextItem() is false once the ']' is taken.
    void enterArray();
    bool nextItem();

    // A string, as Windows-1252 bytes. False, with the whole string read,
    // when a character of it has no byte there.
    bool readCp1252(std::string &bytes);
    // The control characters (below U+0020) the last string read held, as
    // bits: 1 << '\n' for an LF. JSON has them only as escapes, so they are
    // found without looking at the string again.
    std::uint32_t controls() const { return m_controls; }
    // A number's text; integer says it has neither fraction nor exponent.
    std::string_view readNumber(bool &integer);
    bool readBoolean();

    // Nothing but white space may follow the value read.
    void finish();

    // Where the reader is, for messages: "riga L, colonna C".
    std::size_t offset() const { return static_cast<std::size_t>(m_at - m_begin); }
    std::string where(std::size_t offset) const;

private:
    [[noreturn]] void fail(const std::string &what) const;
    void skipSpace()
    {
        while (m_at < m_end && isSpace(*m_at))
            ++m_at;
    }
    void expect(char c, const char *what);
    bool nextInContainer(char close, const char *expected);
    void readUtf8(std::string &text);
    char32_t escapedCharacter();
    char32_t multibyteCharacter();
    void readLiteral(std::string_view word);

    const char *m_begin;
    const char *m_at;
    const char *m_end;
    std::span<const SourceMark> m_marks;
    // Per open object or array: kFirst while no member is read.
    static constexpr unsigned char kFirst = 1;
    void open();
    std::vector<unsigned char> m_open;
    std::string m_key;
    std::uint32_t m_controls = 0;
};

} // namespace udtool
