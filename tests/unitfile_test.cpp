// The catalogue file as other copies of the program read it: line rules,
// characters, option numbers, the title index and finding a record.
#include "cp1252.h"
#include "errors.h"
#include "filenames.h"
#include "linereader.h"
#include "optionvalue.h"
#include "recordreader.h"
#include "recordwriter.h"
#include "savemessages.h"
#include "scratchdir.h"
#include "titleindex.h"
#include "unitformat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <random>

using namespace std::string_literals;
using Lines = std::vector<std::string>;

namespace {

// The narrative as the program shows it, copied out of the unit.
Lines shownLines(const unitfile::Unit &unit)
{
    const std::vector<std::string_view> shown = unitfile::shownNarrative(unit);
    // Each string is built from its view by the range constructor, which takes the explicit
    // conversion that a plain assignment from string_view to string would refuse. The copy also
    // lets a test compare with a braced Lines list.
    return Lines(shown.begin(), shown.end());
}

// Collects every line of a file through a fresh reader. The chunk size is a parameter so that
// tests can move the places where one read stops and the next begins; the lines must come out the
// same whatever it is.
Lines readAll(const std::string &name, std::size_t chunk = unitfile::LineReader::kDefaultChunk)
{
    unitfile::LineReader reader(name, chunk);
    Lines lines;
    // The end is asked for before each read, because a read at the end gives an empty line and not
    // an error. Looping on the line itself would take a real empty line for the end.
    while (!reader.atEnd())
        lines.emplace_back(reader.readLine());
    return lines;
}

// Writes invio.dat under a relative name and reads its titles back, so the calling test must hold
// a ScratchDir while it runs.
Lines titlesOf(const std::string &bytes)
{
    writeFile("invio.dat", bytes);
    Lines titles;
    unitfile::readTitles("invio.dat", titles);
    return titles;
}

} // namespace

// ---- line rules ------------------------------------------------------------

struct LineCase {
    const char *name;
    // A std::string and not a char pointer, since one case has a NUL inside: "a\0b\r\n"s keeps all
    // five bytes, where a plain literal would stop after the first.
    std::string bytes;
    Lines lines;
};

// GoogleTest finds this by the type of its argument and uses it to name the parameter in a
// failure. Without it the struct would be printed as a dump of its raw bytes.
void PrintTo(const LineCase &c, std::ostream *os)
{
    *os << c.name;
}

class LineRules : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineRules, ReadsTheLinesOtherCopiesRead)
{
    ScratchDir dir;
    // With a chunk of 1, the CR and the LF of a pair come in different reads, so the reader has to
    // remember across reads that an LF may still have to be dropped.
    writeFile("f.txt", GetParam().bytes);
    // Tiny read chunks put every byte at a chunk's edge once.
    for (std::size_t chunk : {std::size_t(1), std::size_t(2), std::size_t(3), unitfile::LineReader::kDefaultChunk})
        EXPECT_EQ(readAll("f.txt", chunk), GetParam().lines) << "chunk " << chunk;
}

// A CR ends a line and takes one LF with it if that comes next. So "a\r\r\nb" gives "a", then an
// empty line ended by the second CR and its LF, then "b"; in "a\r\n\nb" the second LF is text and
// opens the next line. Literals are split after \x1A because a hex escape takes in every hex digit
// that follows, and the letters a and b are such digits.
INSTANTIATE_TEST_SUITE_P(
    Bytes, LineRules,
    ::testing::Values(
        LineCase{"empty_file", "", {}}, LineCase{"last_line_without_end", "abc", {"abc"}},
        LineCase{"crlf_lines", "a\r\nb\r\n", {"a", "b"}}, LineCase{"lone_cr_ends_a_line", "a\rb", {"a", "b"}},
        LineCase{"cr_cr_lf_gives_an_empty_line", "a\r\r\nb", {"a", "", "b"}},
        LineCase{"lf_only_is_text", "a\nb\n", {"a\nb\n"}}, LineCase{"only_one_lf_is_skipped", "a\r\n\nb", {"a", "\nb"}},
        LineCase{"ctrl_z_ends_the_content",
                 "a\x1A"
                 "b\r\nc",
                 {"a"}},
        LineCase{"ctrl_z_first",
                 "\x1A"
                 "abc\r\n",
                 {}},
        LineCase{"ctrl_z_after_cr", "a\r\x1A\n", {"a"}}, LineCase{"ctrl_z_after_crlf", "a\r\n\x1A", {"a"}},
        LineCase{"spaces_kept", "  x \t\r\n", {"  x \t"}}, LineCase{"empty_lines", "\r\n\r\n", {"", ""}},
        LineCase{"nul_is_text", "a\0b\r\n"s, {"a\0b"s}},
        LineCase{"high_bytes", "\xE7\r\n\xA7\r\n\x80\x81\xFF", {"\xE7", "\xA7", "\x80\x81\xFF"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(LineReader, LinesLongerThanTheReadChunk)
{
    ScratchDir dir;
    const std::string huge(2'500'000, 'x');
    // CR as the last byte of the first chunk, its LF opening the next one.
    const std::string edge(unitfile::LineReader::kDefaultChunk - 1, 'y');
    writeFile("f.txt", huge + "\r\n" + "z\r\n");
    EXPECT_EQ(readAll("f.txt"), (Lines{huge, "z"}));
    writeFile("g.txt", edge + "\r\n" + "next\r\n");
    EXPECT_EQ(readAll("g.txt"), (Lines{edge, "next"}));
    // After a CR that closes the chunk, the next chunk opens with a Ctrl-Z in place of an LF. The
    // look for an LF must leave that byte to end the content: one line comes back, with neither an
    // empty line nor "hidden" after it.
    writeFile("h.txt", edge + "\r" + "\x1A" + "hidden");
    EXPECT_EQ(readAll("h.txt"), (Lines{edge}));
    // A long line is measured ahead before it is gathered: ended by a
    // Ctrl-Z, by the end of the file, or with the file growing meanwhile.
    writeFile("i.txt", huge + "\x1A" + "hidden\r\n");
    EXPECT_EQ(readAll("i.txt"), (Lines{huge}));
    // The short line in front makes the long one start inside a chunk, so its first part is
    // already in the buffer when the rest has to be fetched, and no line end closes it.
    writeFile("j.txt", "a\r\n" + huge);
    EXPECT_EQ(readAll("j.txt"), (Lines{"a", huge}));
}

// A line longer than a chunk is handed over whole, and the lines after it
// read as before.
TEST(LineReader, LongLinesAreMovedIntoTheStringGiven)
{
    ScratchDir dir;
    const std::string huge(3'000'000, 'x');
    writeFile("f.txt", "breve\r\n" + huge + "\r\n" + "dopo\r\n" + huge + "y\r\nfine");
    unitfile::LineReader reader("f.txt");
    // Starts with a text of its own, to show that readLineInto replaces what the string holds and
    // does not append to it.
    std::string line = "prima";
    reader.readLineInto(line);
    EXPECT_EQ(line, "breve");
    reader.readLineInto(line);
    EXPECT_EQ(line, huge);
    // A string grown piece by piece would normally end with room to spare. A capacity of exactly
    // 3,000,000 shows that the length was known before the bytes were gathered.
    EXPECT_EQ(line.capacity(), huge.size()) << "measured ahead, not grown";
    // A second string takes the following lines while the first stays in scope, so the check
    // further down can tell whether the long line has storage of its own or shares it with the
    // reader.
    std::string next;
    reader.readLineInto(next);
    EXPECT_EQ(next, "dopo");
    reader.readLineInto(next);
    EXPECT_EQ(next, huge + "y");
    EXPECT_EQ(line, huge) << "the first long line is left alone";
    EXPECT_EQ(reader.readLine(), "fine");
    EXPECT_TRUE(reader.atEnd());
}

// Passing over text lines by looking for the marker byte must find exactly
// the lines that reading every line and testing it finds.
TEST(LineReader, SkippingToMarkersFindsWhatReadingEveryLineFinds)
{
    ScratchDir dir;
    // A fixed seed repeats the same files on each run with the same standard library, so the round
    // number in a failure message is enough to find the bytes again.
    std::mt19937 random(7);
    // Six bytes: CR, LF, the marker byte, space, tab and the terminator byte. A pick from 1 to 99
    // chooses one by its remainder, so 8 gives 8 % 6 = 2, the marker byte; a pick of 100 or more
    // gives a plain x.
    const std::string special = std::string("\r\n\xE7 \t\xA7", 6);
    std::size_t titlesSeen = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string bytes;
        const int length = std::uniform_int_distribution<int>(0, 80)(random);
        for (int i = 0; i < length; ++i) {
            // Mostly text, so that the rarer bytes fall in every place; now
            // and then a Ctrl-Z that ends the content.
            const int pick = std::uniform_int_distribution<int>(0, 199)(random);
            if (pick == 0)
                bytes.push_back('\x1A');
            else if (pick < 100)
                bytes.push_back(special[static_cast<std::size_t>(pick) % special.size()]);
            else
                bytes.push_back('x');
        }
        writeFile("f.txt", bytes);
        Lines expected;
        {
            unitfile::LineReader reader("f.txt");
            while (!reader.atEnd()) {
                // The line after a marker is taken as its title without being tested. Two marker
                // lines in a row are therefore one record titled with the marker byte, and a
                // marker on the last line adds an empty title.
                if (unitfile::isMarker(reader.readLine()))
                    expected.emplace_back(reader.readLine());
            }
        }
        for (std::size_t chunk : {std::size_t(1), std::size_t(2), std::size_t(5), std::size_t(64)}) {
            unitfile::LineReader reader("f.txt", chunk);
            Lines found;
            while (reader.skipToMarker())
                found.emplace_back(reader.readLine());
            // An ASSERT and not an EXPECT: the first difference ends the test, where going on
            // could repeat the message for thousands of rounds.
            ASSERT_EQ(found, expected) << "chunk " << chunk << " round " << round;
        }
        titlesSeen += expected.size();
    }
    // Guards against a test that passes on nothing: if the random files held hardly any markers,
    // both lists would be empty and equal in nearly every round.
    EXPECT_GT(titlesSeen, 100u);
}

// What a rewrite passes through: every line, ended by CR LF, in order.
TEST(LineReader, EchoedLinesAreTheLinesReadEndedByCrLf)
{
    // Gathers whatever the reader echoes. Pieces are simply joined, so the comparison depends on
    // the bytes and their order, not on how many calls to put brought them.
    struct Collect : unitfile::ByteSink {
        std::string bytes;
        void put(std::string_view b) override { bytes.append(b); }
    };
    ScratchDir dir;
    std::mt19937 random(11);
    // Neighbouring pieces also join into new cases: "\r" followed by "\n" makes a full line end,
    // and "x" before the marker byte makes a line that is no longer a marker.
    const std::string pieces[] = {"\r", "\r\n", "\n", "\xE7", " \xE7 ", "testo", "\xA7", "\r\r\n", "x"};
    for (int round = 0; round < 1500; ++round) {
        std::string bytes;
        // Up to a few hundred bytes: runs of whole lines are checked for a
        // lone CR in blocks of 64, and every place in and across them counts.
        const int count = std::uniform_int_distribution<int>(0, 120)(random);
        for (int i = 0; i < count; ++i)
            bytes += pieces[std::uniform_int_distribution<int>(0, 8)(random)];
        // One file in ten has a tail behind a Ctrl-Z, which must not be echoed.
        if (round % 10 == 0)
            bytes += "\x1A"
                     "nascosto\r\n";
        writeFile("f.txt", bytes);

        Collect expected;
        Lines markers;
        {
            unitfile::LineReader reader("f.txt");
            while (!reader.atEnd()) {
                const std::string line(reader.readLine());
                // Marker lines go to their own list and are left out of the echo. Unlike the test
                // above, the line after a marker is tested as well, because the loop below calls
                // skipToMarker again without reading a title in between.
                if (unitfile::isMarker(line))
                    markers.push_back(line);
                else
                    expected.put(line + "\r\n");
            }
        }
        for (std::size_t chunk : {std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(7), std::size_t(4096)}) {
            Collect echoed;
            Lines found;
            unitfile::LineReader reader("f.txt", chunk);
            // The echo is set before the first skip, so the lines ahead of the first marker are
            // gathered too. A last line without a line end still gains its CR LF, as in the
            // expected bytes.
            reader.setEcho(&echoed);
            while (reader.skipToMarker())
                found.emplace_back(reader.markerLine());
            ASSERT_EQ(echoed.bytes, expected.bytes) << "chunk " << chunk << " round " << round;
            ASSERT_EQ(found, markers) << "chunk " << chunk << " round " << round;
        }
    }
}

// Reading past the end neither throws nor changes the state, however often it is done. The title
// scan leans on this when a marker is the last line. Only atEnd tells such a read from a real
// empty line.
TEST(LineReader, AReadAtTheEndYieldsAnEmptyLine)
{
    ScratchDir dir;
    writeFile("f.txt", "only\r\n");
    unitfile::LineReader reader("f.txt");
    EXPECT_EQ(reader.readLine(), "only");
    EXPECT_TRUE(reader.atEnd());
    EXPECT_EQ(reader.readLine(), "");
    EXPECT_EQ(reader.readLine(), "");
}

TEST(LineReader, FailuresCarryTheirCodeAndMessage)
{
    ScratchDir dir;
    try {
        // A missing file is reported by the constructor, before any read. FAIL is reached only if
        // nothing was thrown.
        unitfile::LineReader reader("invio.dat");
        FAIL() << "a missing file opened";
    } catch (const unitfile::IoError &e) {
        EXPECT_EQ(e.code(), 2);
        EXPECT_STREQ(e.what(), "File not found");
    }
    std::filesystem::create_directory("invio.dat");
    try {
        // Opening and reading both happen inside readAll, so the test holds whichever of the two
        // steps turns the directory down.
        readAll("invio.dat");
        FAIL() << "a directory was read as a file";
    } catch (const unitfile::IoError &e) {
        EXPECT_EQ(e.code(), 5);
        EXPECT_STREQ(e.what(), "File access denied");
    }
}

TEST(ErrorMessages, OneTableForEveryCode)
{
    // Codes 32 and 103 stand for those without a text of their own: they fall back to "I/O error"
    // and the number.
    const std::vector<std::pair<int, std::string>> table = {
        {2, "File not found"},
        {3, "Invalid filename"},
        {4, "Too many open files"},
        {5, "File access denied"},
        {100, "Read beyond end of file"},
        {101, "Disk full"},
        {106, "Invalid numeric input"},
        {32, "I/O error 32"},
        {103, "I/O error 103"},
    };
    for (const auto &[code, message] : table)
        EXPECT_EQ(unitfile::ioMessage(code), message) << code;
}

TEST(SaveMessages, RefusalsSayWhyAndThatNothingChanged)
{
    using R = unitfile::SaveRefused::Reason;
    const std::string nothingChanged = " Il salvataggio è stato annullato: il file non è stato modificato.";
    const struct {
        unitfile::SaveRefused refused;
        std::string why;
    } cases[] = {
        {unitfile::SaveRefused(R::Busy), "Il file cat/invio.dat è in uso:"},
        {unitfile::SaveRefused(R::RecordNotInFile), "L'unità da sostituire non si trova più nel file cat/invio.dat:"},
        {unitfile::SaveRefused(R::RecordChanged), "L'unità da sostituire è stata cambiata nel file cat/invio.dat"},
        {unitfile::SaveRefused(R::HiddenByCtrlZ), "Il file cat/invio.dat contiene un segno di fine file (Ctrl+Z)"},
        // A field by its caption as shown, without the spaces that place it.
        {unitfile::SaveRefused(R::LineEndInValue, 7), "Il campo «Classe/sez» contiene un ritorno a capo"},
        {unitfile::SaveRefused(R::LineEndInValue, 44), "Il campo «Narrazione descrittiva» contiene un ritorno a capo"},
    };
    for (const auto &c : cases) {
        const std::string message = unitfile::refusalMessage(c.refused, "cat/invio.dat");
        // rfind with a start position of 0 can match only at the very beginning, so this tests
        // what the message starts with. The closing sentence is checked apart, since the text
        // between the two is not fixed here.
        EXPECT_EQ(message.rfind(c.why, 0), 0u) << message;
        EXPECT_EQ(message.substr(message.size() - nothingChanged.size()), nothingChanged) << message;
    }
}

// ---- trimmed text, markers, terminators ------------------------------------

TEST(UnitFormat, MarkersAndTerminatorsAreRecognisedOnTrimmedText)
{
    // Trimming takes spaces, tabs and a control byte such as 0x01 off the ends, and what is left
    // must be exactly the one byte. A doubled marker is text. 0xA0 and 0x7F are not trimmed,
    // though they may look blank on screen, so a line holding them is neither a terminator nor
    // blank.
    EXPECT_TRUE(unitfile::isMarker("\xE7"));
    EXPECT_TRUE(unitfile::isMarker("  \xE7\t "));
    EXPECT_TRUE(unitfile::isMarker("\x01\xE7\x20"));
    EXPECT_FALSE(unitfile::isMarker("\xE7\xE7"));
    EXPECT_FALSE(unitfile::isMarker("x\xE7"));
    EXPECT_FALSE(unitfile::isMarker(""));
    EXPECT_TRUE(unitfile::isTerminator(" \xA7 "));
    EXPECT_FALSE(unitfile::isTerminator("\xA7\xA0"));
    EXPECT_TRUE(unitfile::isBlank(" \t\x01"));
    EXPECT_FALSE(unitfile::isBlank(" \x7F"));
}

// ---- Windows-1252 ----------------------------------------------------------

TEST(Cp1252, EveryByteDecodesAndEncodesBackToItself)
{
    std::string all;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // not end.
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const std::u16string text = cp1252::decode(all);
    EXPECT_EQ(cp1252::encode(text), all);
    EXPECT_TRUE(cp1252::encodable(text));
    for (unsigned char undefined : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        EXPECT_EQ(cp1252::toUnicode(undefined), undefined);
    EXPECT_EQ(cp1252::toUnicode(0x80), u'\x20AC');
    EXPECT_EQ(cp1252::toUnicode(0xE0), u'à');
}

TEST(Cp1252, Utf8RoundTripOfEveryByte)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const std::string utf8 = cp1252::toUtf8(all);
    // The first 128 bytes are ASCII and take one byte each in UTF-8, so the character for byte
    // 0x80 begins at offset 0x80, and it is three bytes long.
    EXPECT_EQ(utf8.substr(0x80, 3), "\xE2\x82\xAC"); // the euro sign
    std::string back;
    ASSERT_TRUE(cp1252::fromUtf8(utf8, back));
    EXPECT_EQ(back, all);
    EXPECT_FALSE(cp1252::fromUtf8("\xCE\xA9", back)) << "Omega has no byte";
    EXPECT_FALSE(cp1252::fromUtf8("\xC3", back)) << "cut short";
}

// Strict UTF-8, as RFC 3629 has it: each row is a text and the character it
// starts with (size 0 when it starts with none).
TEST(Cp1252, Utf8IsDecodedStrictly)
{
    // The size says whether a character was found, not the character itself: the NUL row has ch 0
    // and size 1, a refused row has ch 0 and size 0.
    struct Case {
        const char *name;
        std::string text;
        char32_t ch;
        std::size_t size;
    };
    // The refused rows sit just beyond the accepted ones. E0 9F BF would give 0x7FF, which fits in
    // two bytes; ED A0 80 would give 0xD800, the first surrogate; F4 90 80 80 would give 0x110000,
    // one past the last code point.
    const Case cases[] = {
        {"ASCII", "a", U'a', 1},
        {"NUL", "\0"s, 0, 1},
        {"two bytes, the smallest", "\xC2\x80", 0x80, 2},
        {"two bytes, an accent", "\xC3\xA0", U'à', 2},
        {"three bytes, the smallest", "\xE0\xA0\x80", 0x800, 3},
        {"three bytes, the euro sign", "\xE2\x82\xAC", 0x20AC, 3},
        {"the last before the surrogates", "\xED\x9F\xBF", 0xD7FF, 3},
        {"the first after the surrogates", "\xEE\x80\x80", 0xE000, 3},
        {"four bytes, the smallest", "\xF0\x90\x80\x80", 0x10000, 4},
        {"the largest code point", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
        {"only the first character", "\xC3\xA8x", U'è', 2},
        {"empty", "", 0, 0},
        {"overlong NUL", "\xC0\x80", 0, 0},
        {"overlong slash", "\xC1\xAF", 0, 0},
        {"overlong in three bytes", "\xE0\x9F\xBF", 0, 0},
        {"overlong in four bytes", "\xF0\x8F\xBF\xBF", 0, 0},
        {"high surrogate", "\xED\xA0\x80", 0, 0},
        {"low surrogate", "\xED\xBF\xBF", 0, 0},
        {"past U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
        {"lead byte past F4", "\xF5\x80\x80\x80", 0, 0},
        {"lone continuation byte", "\x80", 0, 0},
        {"two bytes cut short", "\xC3", 0, 0},
        {"three bytes cut short", "\xE2\x82", 0, 0},
        {"four bytes cut short", "\xF0\x9F\x98", 0, 0},
        {"a continuation byte missing", "\xE2\x82x", 0, 0},
        {"FF", "\xFF", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const cp1252::Utf8Char u = cp1252::decodeUtf8(c.text);
        EXPECT_EQ(u.size, c.size);
        // The character is compared only when there is one. The empty text is left out of the
        // refusal check because it has no malformed sequence in it.
        if (c.size) {
            EXPECT_EQ(u.ch, c.ch);
        } else if (!c.text.empty()) {
            std::string bytes;
            EXPECT_FALSE(cp1252::fromUtf8(c.text, bytes)) << "fromUtf8 refuses what the decoder refuses";
        }
    }
}

// The five bytes the code page leaves undefined are the C1 controls of the
// same value, both ways, and the rest of 0x80..0x9F is not.
TEST(Cp1252, UndefinedBytesStandForTheC1ControlsOfTheirValue)
{
    for (unsigned char b = 0x80; b < 0xA0; ++b) {
        const bool undefined = b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
        SCOPED_TRACE(static_cast<int>(b));
        // Compares two truth values, so it checks both directions: the five undefined bytes map to
        // their own number, and the others in the range must map elsewhere, as 0x80 does to
        // U+20AC.
        EXPECT_EQ(cp1252::toUnicode(b) == b, undefined);
        EXPECT_EQ(cp1252::unicodeTable()[b], cp1252::toUnicode(b));
        std::string bytes;
        ASSERT_TRUE(cp1252::fromUtf8(cp1252::utf8Of(b), bytes));
        EXPECT_EQ(bytes, std::string(1, static_cast<char>(b)));
    }
    EXPECT_EQ(cp1252::fromUnicode(0x0081), 0x81);
    // Having no byte is told by -1, a value outside 0 to 255, so a caller must test for it before
    // narrowing the result to a char.
    EXPECT_EQ(cp1252::fromUnicode(0x0080), -1) << "U+0080 is no byte: 0x80 is the euro sign";
}

TEST(Cp1252, CharactersWithoutAByteBecomeOneQuestionMarkEach)
{
    EXPECT_EQ(cp1252::encode(u"a€Ωb"), "a\x80?b");
    // This character is a surrogate pair, two units in the UTF-16 text. It must give one question
    // mark, so the encoder has to take the pair together.
    EXPECT_EQ(cp1252::encode(u"x\U0001F600y"), "x?y");
    EXPECT_FALSE(cp1252::encodable(u"Ω"));
}

// ---- option values ---------------------------------------------------------

struct OptionCase {
    const char *text;
    long long value; // kFails when the text is not an integer
};
// 2 to the power 40 lies outside the 32-bit range of the converted values, so it cannot be
// mistaken for an expected result. It is also why the value field is a long long.
constexpr long long kFails = 1LL << 40;

void PrintTo(const OptionCase &c, std::ostream *os)
{
    *os << '\'' << c.text << '\'';
}

class OptionValues : public ::testing::TestWithParam<OptionCase> {};

TEST_P(OptionValues, ConvertLikeTheCatalogueExpects)
{
    const OptionCase c = GetParam();
    if (c.value == kFails) {
        try {
            unitfile::parseOptionValue(c.text);
            FAIL() << "'" << c.text << "' converted";
        } catch (const unitfile::ConvertError &e) {
            EXPECT_EQ(std::string(e.what()), "'" + std::string(c.text) + "' is not a valid integer value");
        }
    } else {
        EXPECT_EQ(unitfile::parseOptionValue(c.text), c.value) << c.text;
    }
}

// Decimal text must fit a signed 32-bit number, so 2147483648 fails. Hex text may use all 32 bits,
// and the top one is the sign: $FFFFFFFF gives -1 and 0x80000000 gives -2147483648, while
// $100000000 needs a 33rd bit and fails. Leading zeros do not count towards that limit. Leading
// spaces are passed over, but a tab in front, anything after the digits, or a sign before a hex
// prefix is refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, OptionValues,
    ::testing::Values(OptionCase{"0", 0}, OptionCase{"4", 4}, OptionCase{"-1", -1}, OptionCase{"+7", 7},
                      OptionCase{"   3", 3}, OptionCase{"007", 7}, OptionCase{"-0", 0},
                      OptionCase{"2147483647", 2147483647}, OptionCase{"-2147483648", -2147483648LL},
                      OptionCase{"$1F", 31}, OptionCase{"x10", 16}, OptionCase{"X10", 16}, OptionCase{"0x1f", 31},
                      OptionCase{"0XaB", 171}, OptionCase{"$FFFFFFFF", -1}, OptionCase{"0x80000000", -2147483648LL},
                      OptionCase{" $00000000002", 2}, OptionCase{"", kFails}, OptionCase{"   ", kFails},
                      OptionCase{"1 ", kFails}, OptionCase{"\t1", kFails}, OptionCase{"1.0", kFails},
                      OptionCase{"abc", kFails}, OptionCase{"+", kFails}, OptionCase{"-", kFails},
                      OptionCase{"$", kFails}, OptionCase{"0x", kFails}, OptionCase{"-$5", kFails},
                      OptionCase{"+0x5", kFails}, OptionCase{"$1G", kFails}, OptionCase{"$100000000", kFails},
                      OptionCase{"2147483648", kFails}, OptionCase{"-2147483649", kFails},
                      OptionCase{"99999999999999999999", kFails}, OptionCase{"1\n", kFails}));

TEST(OptionValues, TheMessageQuotesTheWholeLineNulBytesAndAll)
{
    // The length is given because building the string from the literal alone would stop at the NUL
    // and leave just "1", which converts.
    const std::string line("1\0x", 3);
    try {
        unitfile::parseOptionValue(line);
        FAIL();
    } catch (const unitfile::ConvertError &e) {
        // message() is compared instead of what(), as what() is a C string and reads as ended at
        // the NUL inside the quoted text.
        EXPECT_EQ(e.message(), "'" + line + "' is not a valid integer value");
    }
}

// ---- file names ------------------------------------------------------------

TEST(FileNames, ACatalogueCopiedInCapitalsIsFound)
{
    ScratchDir dir;
    writeFile("INVIO.DAT", "\xE7\r\nUpper\r\n");
    EXPECT_EQ(unitfile::resolveFileName("invio.dat"), "INVIO.DAT");
    EXPECT_TRUE(unitfile::fileExists("invio.dat"));
    Lines titles;
    unitfile::readTitles("invio.dat", titles);
    EXPECT_EQ(titles, Lines{"Upper"});
}

TEST(FileNames, TheExactNameWinsAndTwoLookalikesAreNoMatch)
{
#ifdef _WIN32
    GTEST_SKIP() << "names that differ only in letter case are one file there";
#endif
    ScratchDir dir;
    writeFile("Invio.dat", "a");
    writeFile("INVIO.DAT", "b");
    // With two candidates and no exact match, the name comes back as it was asked for. No file has
    // that name, so the existence check below says no and neither lookalike is picked by chance.
    EXPECT_EQ(unitfile::resolveFileName("invio.dat"), "invio.dat");
    EXPECT_FALSE(unitfile::fileExists("invio.dat"));
    writeFile("invio.dat", "c");
    EXPECT_EQ(unitfile::resolveFileName("invio.dat"), "invio.dat");
    std::filesystem::create_directory("strum.dat");
    // A directory of the right name does not count as a file.
    EXPECT_FALSE(unitfile::fileExists("strum.dat"));
}

// ---- title index -----------------------------------------------------------

struct TitleCase {
    const char *name;
    std::string bytes;
    Lines titles;
};

void PrintTo(const TitleCase &c, std::ostream *os)
{
    *os << c.name;
}

class TitleIndex : public ::testing::TestWithParam<TitleCase> {};

TEST_P(TitleIndex, ListsOneTitlePerMarkerInFileOrder)
{
    ScratchDir dir;
    EXPECT_EQ(titlesOf(GetParam().bytes), GetParam().titles);
}

// In the case of a title that is the marker, the lines are marker, marker, x, marker, B: the
// second is used up as the title of the first, x is passed over, and the last pair gives B, so two
// titles and not three. A file with LF ends only is one long line, which is not a marker, so it
// lists nothing.
INSTANTIATE_TEST_SUITE_P(
    Files, TitleIndex,
    ::testing::Values(
        TitleCase{"empty_file", "", {}},
        TitleCase{"two_records", crlf({"\xE7", "Uno", "x", "\xA7", "\xE7", "Due", "\xA7"}), {"Uno", "Due"}},
        TitleCase{"lines_before_the_first_marker", crlf({"junk", "Titolo?", "\xE7", "Vero"}), {"Vero"}},
        TitleCase{"empty_title", crlf({"\xE7", "", "\xA7"}), {""}},
        TitleCase{"title_kept_untrimmed", crlf({" \xE7 ", "  Spazi  "}), {"  Spazi  "}},
        TitleCase{"marker_as_last_line", crlf({"\xE7", "A", "\xA7", "\xE7"}), {"A", ""}},
        TitleCase{"marker_without_line_end_last", "\xE7\r\nA\r\n\xE7", {"A", ""}},
        TitleCase{"title_that_is_the_marker_is_not_counted", crlf({"\xE7", "\xE7", "x", "\xE7", "B"}), {"\xE7", "B"}},
        TitleCase{"equal_titles_twice", crlf({"\xE7", "Same", "\xE7", "Same"}), {"Same", "Same"}},
        TitleCase{"lf_only_file_is_one_line", "\xE7\nA\n\xA7\n\xE7\nB\n", {}},
        TitleCase{"ctrl_z_hides_what_follows", crlf({"\xE7", "A", "\xA7"}) + "\x1A" + crlf({"\xE7", "B"}), {"A"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TitleIndex, AMissingFileSaysFileNotFound)
{
    ScratchDir dir;
    // Starts with an entry so that the last check can show that a failed read leaves the caller's
    // list as it was, neither emptied nor partly filled.
    Lines titles{"kept"};
    try {
        unitfile::readTitles("invio.dat", titles);
        FAIL();
    } catch (const unitfile::IoError &e) {
        EXPECT_STREQ(e.what(), "File not found");
    }
    EXPECT_EQ(titles, Lines{"kept"});
}

// ---- finding a record ------------------------------------------------------

TEST(RecordReader, FindsRecordKByCountingMarkers)
{
    ScratchDir dir;
    writeFile("invio.dat", crlf({"header", "\xA7"}) + recordBytes(sampleFields("Zero"), {"n0"}) + "between\r\n" +
                               recordBytes(sampleFields("One"), {"n1", "", "n1b"}));
    const auto zero = unitfile::readRecord("invio.dat", 0);
    EXPECT_EQ(zero.status, unitfile::RecordRead::Status::Found);
    EXPECT_EQ(zero.unit.fields, sampleFields("Zero"));
    EXPECT_EQ(shownLines(zero.unit), Lines{"n0"});
    const auto one = unitfile::readRecord("invio.dat", 1);
    EXPECT_EQ(one.unit.fields.at(0), "One");
    EXPECT_EQ(shownLines(one.unit), (Lines{"n1", "", "n1b"}));
    EXPECT_EQ(unitfile::readRecord("invio.dat", 2).status, unitfile::RecordRead::Status::NotFound);
    // A negative number finds nothing, with the exception of -1, which has a meaning of its own in
    // a later test.
    EXPECT_EQ(unitfile::readRecord("invio.dat", -7).status, unitfile::RecordRead::Status::NotFound);
}

TEST(RecordReader, ANarrativeEndsOnlyAtTheBareTerminator)
{
    ScratchDir dir;
    writeFile("invio.dat", recordBytes(sampleFields("A"), {"one", " \xA7 ", "two"}));
    const auto r = unitfile::readRecord("invio.dat", 0);
    EXPECT_EQ(r.status, unitfile::RecordRead::Status::Found);
    // The spaced terminator does not end the record, yet it is left out of the lines shown. The
    // stored narrative keeps it, so the two lists have different lengths: two lines shown, three
    // stored.
    EXPECT_EQ(shownLines(r.unit), (Lines{"one", "two"}));
    EXPECT_EQ(r.unit.narrative, (Lines{"one", " \xA7 ", "two"})) << "kept as stored";
}

TEST(RecordReader, AMissingTerminatorTakesTheNextRecordIntoTheNarrative)
{
    ScratchDir dir;
    std::string first = recordBytes(sampleFields("A"), {"a"});
    // The terminator line is three bytes: the terminator byte, CR and LF.
    first.resize(first.size() - 3); // drop the terminator line
    writeFile("invio.dat", first + recordBytes(sampleFields("B"), {"b"}));
    const auto r = unitfile::readRecord("invio.dat", 0);
    EXPECT_EQ(r.status, unitfile::RecordRead::Status::Found);
    // The count is the record's own line, the swallowed marker, the 43 fields of the second record
    // and its one narrative line: 46 in all. The second record's terminator then closes the first,
    // which is why the status is Found.
    ASSERT_EQ(r.unit.narrative.size(), 1u + 1u + 43u + 1u);
    EXPECT_EQ(r.unit.narrative[1], "\xE7");
    EXPECT_EQ(r.unit.narrative[2], "B");
    EXPECT_EQ(r.unit.narrative.back(), "b");
}

TEST(RecordReader, TheEndInsideARecordMakesItIncomplete)
{
    ScratchDir dir;
    std::string bytes = recordBytes(sampleFields("A"), {"a"});
    writeFile("invio.dat", bytes.substr(0, bytes.size() - 3));
    auto r = unitfile::readRecord("invio.dat", 0);
    EXPECT_EQ(r.status, unitfile::RecordRead::Status::Incomplete);
    EXPECT_EQ(shownLines(r.unit), Lines{"a"});

    writeFile("invio.dat", crlf({"\xE7", "Short", "x"}));
    r = unitfile::readRecord("invio.dat", 0);
    EXPECT_EQ(r.status, unitfile::RecordRead::Status::Incomplete);
    // The field list is filled up to 43 even when the file ends early: the two lines present take
    // places 0 and 1, and the rest are empty strings. The ASSERT guards the indexing below it.
    ASSERT_EQ(r.unit.fields.size(), 43u);
    EXPECT_EQ(r.unit.fields[1], "x");
    EXPECT_EQ(r.unit.fields[2], "");
}

// The file has no marker at all, so counting could not find anything. With -1 the first line is
// taken as field 0, and the terminator still ends the record.
TEST(RecordReader, MinusOneReadsFromTheFirstLine)
{
    ScratchDir dir;
    std::vector<std::string> fields = sampleFields("NoMarker");
    writeFile("invio.dat", crlf(fields) + crlf({"n", "\xA7"}));
    const auto r = unitfile::readRecord("invio.dat", -1);
    EXPECT_EQ(r.status, unitfile::RecordRead::Status::Found);
    EXPECT_EQ(r.unit.fields, fields);
}

// ---- reading a record where the title scan found it -------------------------

struct Indexed {
    Lines titles;
    // Can be longer than the titles, as a title line that is itself a marker also has an entry
    // here. An index into one list is therefore not always an index into the other.
    std::vector<long long> starts;
    unitfile::FileIdentity identity;
};

Indexed indexOf(const std::string &fileName)
{
    Indexed index;
    // Taken before the scan: if the file were changed in between, the offsets would be paired with
    // the older identity and not with one that vouches for them. The file must exist, as the
    // result is used without a test.
    index.identity = *unitfile::identityOf(fileName);
    unitfile::LineReader reader(fileName);
    unitfile::TitleIndex read;
    read.read(reader);
    // The index hands out views, so the titles are copied into strings before the local index goes
    // away at the end of this function.
    index.titles.assign(read.titles().begin(), read.titles().end());
    index.starts = read.recordStarts();
    return index;
}

// Compares the marker and terminator lines as well as the contents, so a record whose marker is
// indented must come back with the same spaces by both ways of reading.
bool sameRecord(const unitfile::RecordRead &a, const unitfile::RecordRead &b)
{
    return a.status == b.status && a.unit.marker == b.unit.marker && a.unit.fields == b.unit.fields &&
           a.unit.narrative == b.unit.narrative && a.unit.terminator == b.unit.terminator;
}

TEST(RecordIndex, EveryRecordReadWhereItStartsIsTheRecordFoundByCounting)
{
    ScratchDir dir;
    // Text between records, a lone CR line end, an indented marker, a title
    // that is itself a marker (the loader counts it, the list does not), and
    // a last record without its terminator.
    const std::string bytes = crlf({"header"}) + recordBytes(sampleFields("Zero"), {"n0"}) + "stray\r" +
                              crlf({" \xE7 "}) + crlf(sampleFields("One")) +
                              crlf({"\xA7", "\xE7", "\xE7", "x", "\xA7"}) +
                              recordBytes(sampleFields("Three"), {"a", "", "b"}) + crlf({"\xE7", "Four", "cut"});
    writeFile("invio.dat", bytes);
    const Indexed index = indexOf("invio.dat");
    EXPECT_EQ(index.titles, (Lines{"Zero", "One", "\xE7", "Three", "Four"}));
    // Six starts for five titles: the two marker lines in a row are records 2 and 3 when counting
    // markers, but the list has one title for them. The starts follow the count that readRecord
    // uses, which the loop checks record by record.
    ASSERT_EQ(index.starts.size(), 6u);
    for (int k = 0; k < 6; ++k) {
        const auto at = unitfile::readRecordAt("invio.dat", index.identity, index.starts[static_cast<std::size_t>(k)]);
        ASSERT_TRUE(at.has_value()) << k;
        EXPECT_TRUE(sameRecord(*at, unitfile::readRecord("invio.dat", k))) << k;
    }
    // One past the last start finds nothing by counting either, so the list of starts is complete.
    EXPECT_EQ(unitfile::readRecord("invio.dat", 6).status, unitfile::RecordRead::Status::NotFound);
}

// A large catalogue's index is read in parts at once. Whatever the parts'
// edges fall on (inside a CR LF pair, on a title line that is itself a
// marker line, past a Ctrl-Z, inside a line longer than a part), the index is
// the one a single pass reads.
struct PartsCase {
    const char *name;
    std::string bytes;
};

void PrintTo(const PartsCase &c, std::ostream *out)
{
    *out << c.name;
}

class TitleIndexInParts : public ::testing::TestWithParam<PartsCase> {};

TEST_P(TitleIndexInParts, IsTheIndexOfOnePass)
{
    const std::string &bytes = GetParam().bytes;
    // Reads the whole text with a single reader that is gone by the time the index is returned, so
    // the index has to stay usable without it.
    const auto onePass = [&bytes](std::size_t chunk) {
        unitfile::LineReader reader(std::make_unique<unitfile::MemorySource>(bytes), chunk);
        unitfile::TitleIndex index;
        index.read(reader);
        return index;
    };
    const unitfile::TitleIndex expected = onePass(unitfile::LineReader::kDefaultChunk);
    const unitfile::MemorySource source(bytes);
    for (const std::size_t chunk : {std::size_t{5}, std::size_t{64}, unitfile::LineReader::kDefaultChunk}) {
        EXPECT_EQ(onePass(chunk).titles(), expected.titles()) << chunk;
        // The bytes stay the same while the number of parts grows, so the edges move through the
        // text and fall inside pairs, lines and markers in turn.
        for (int parts = 1; parts <= 24; ++parts) {
            unitfile::TitleIndex inParts;
            inParts.read(source, parts, chunk);
            EXPECT_EQ(inParts.titles(), expected.titles()) << parts << " parts, chunk " << chunk;
            // The offsets are checked besides the titles: a part that counted from its own
            // beginning could still list the right titles and yet send a later read to the wrong
            // place.
            EXPECT_EQ(inParts.recordStarts(), expected.recordStarts()) << parts << " parts, chunk " << chunk;
        }
    }
}

// Titles carry their number, so parts joined in the wrong order, or a record lost or read twice at
// an edge, show up in the comparison.
std::string severalRecords(int count)
{
    std::string bytes;
    for (int k = 0; k < count; ++k)
        bytes += recordBytes(sampleFields("Titolo " + std::to_string(k)), {"riga", "", "altra riga"});
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Catalogues, TitleIndexInParts,
    ::testing::Values(PartsCase{"records", severalRecords(6)},
                      // Title lines that are marker lines, one after another: some edge
                      // falls on one, where the parts' readings differ.
                      PartsCase{"titles that are markers", crlf({"\xE7", "\xE7", "\xE7", "\xE7", "x", "\xE7", " \xE7 ",
                                                                 "\xE7", "\xE7", "y", "\xE7", "\xE7"}) +
                                                               severalRecords(2) + crlf({"\xE7", "\xE7", "\xE7"})},
                      PartsCase{"a Ctrl-Z hides what follows", severalRecords(3) + "pri\x1Ama\r\n" + severalRecords(3)},
                      PartsCase{"lone CR and LF line ends",
                                "\xE7\rUno\r\n\n\xE7\r\n\nDue\n\r\xE7\r\r\n\xE7\n\r\xE7\rTre\r\r"},
                      PartsCase{"a line longer than the parts",
                                severalRecords(2) + crlf({"\xE7", std::string(3000, 'L'), std::string(2000, 'M')}) +
                                    severalRecords(2)},
                      PartsCase{"no marker", crlf({"solo", "testo", "", "qui"})}, PartsCase{"empty", ""},
                      PartsCase{"no line end at all", "\xE7"}),
    [](const ::testing::TestParamInfo<PartsCase> &info) {
        std::string name = info.param.name;
        // GoogleTest takes only letters, digits and underscores in a test name, so "no marker"
        // becomes "no_marker". The cast is needed because isalnum is undefined for negative
        // values, which a plain char may hold.
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        return name;
    });

// The same through the file itself, as the program reads it: its parts are
// read at once by positional reads of one open file.
TEST(TitleIndexInParts, AFileReadOnSeveralThreadsGivesEveryTitleInOrder)
{
    ScratchDir dir;
    writeFile("invio.dat", severalRecords(3000));
    Lines titles;
    unitfile::readTitles("invio.dat", titles);
    ASSERT_EQ(titles.size(), 3000u);
    const unitfile::InputFile file("invio.dat");
    unitfile::TitleIndex index;
    index.read(file, 4, 4096);
    // The elements are views on one side and strings on the other, so the two vectors cannot be
    // compared directly. Giving both ends makes a difference in length count as well.
    EXPECT_TRUE(std::equal(index.titles().begin(), index.titles().end(), titles.begin(), titles.end()));
    EXPECT_EQ(index.recordStarts(), indexOf("invio.dat").starts);

    // More parts than bytes: the file is read whole all the same.
    writeFile("invio.dat", "\xE7\r\nA\r\n");
    const unitfile::InputFile tiny("invio.dat");
    unitfile::TitleIndex tinyIndex;
    // The file has six bytes and is asked for in 16 parts, so some parts can have nothing to read.
    // The single title must appear once.
    tinyIndex.read(tiny, 16);
    EXPECT_EQ(tinyIndex.titles(), (std::vector<std::string_view>{"A"}));
}

TEST(RecordIndex, AChangedFileOrAPlaceThatIsNoRecordStartIsRefused)
{
    ScratchDir dir;
    const std::string one = recordBytes(sampleFields("Uno"), {"n"});
    writeFile("invio.dat", one + recordBytes(sampleFields("Due"), {"m"}));
    const Indexed index = indexOf("invio.dat");
    ASSERT_EQ(index.starts.size(), 2u);
    // One byte past the start is the CR after the marker, and three past it is the first letter of
    // the title. The next two checks try a place before the file and one just at its end; here -1
    // is refused, though readRecord gives it a meaning.
    EXPECT_FALSE(unitfile::readRecordAt("invio.dat", index.identity, index.starts[1] + 1).has_value());
    EXPECT_FALSE(unitfile::readRecordAt("invio.dat", index.identity, index.starts[1] + 3).has_value());
    EXPECT_FALSE(unitfile::readRecordAt("invio.dat", index.identity, -1).has_value());
    EXPECT_FALSE(unitfile::readRecordAt("invio.dat", index.identity, index.identity.size).has_value());

    // A narrative line that ends in the marker byte: from there on the line
    // reads as a marker, but no line starts there.
    const std::string third = recordBytes(sampleFields("Tre"), {"vedi \xE7"});
    writeFile("invio.dat", one + third);
    // A fresh index of the file as it is now, so the identity matches and the refusal below must
    // come from the place itself.
    const Indexed withMarkerByte = indexOf("invio.dat");
    // The record's offset in the file, plus where the line is in the record, plus the five bytes
    // of "vedi " lead to the marker byte. What follows is CR LF, so only a look at the byte before
    // can show that no line begins here.
    const long long inside = static_cast<long long>(one.size() + third.find("vedi \xE7") + 5);
    EXPECT_FALSE(unitfile::readRecordAt("invio.dat", withMarkerByte.identity, inside).has_value());
    writeFile("invio.dat", one + recordBytes(sampleFields("Due"), {"m"}));

    // Another copy put a record in front: the same place now holds another
    // unit, and the identity tells.
    writeFile("invio.dat", recordBytes(sampleFields("Zero"), {}) + one + recordBytes(sampleFields("Due"), {"m"}));
    // This uses the index of the first file written in this test, while the file now has three
    // records.
    EXPECT_FALSE(unitfile::readRecordAt("invio.dat", index.identity, index.starts[1]).has_value());
}

TEST(RecordReader, TheSampleCatalogueHoldsNineCompleteUnits)
{
    // The sample is only read, so the test works on it in place and needs no scratch folder.
    const std::filesystem::path sample = std::filesystem::path(ORBELO_EXAMPLES_DIR) / "invio.dat";
    Lines titles;
    unitfile::readTitles(sample.string(), titles);
    // Fatal if it fails, because the loop below indexes the titles up to 8.
    ASSERT_EQ(titles.size(), 9u);
    for (int k = 0; k < 9; ++k) {
        const auto r = unitfile::readRecord(sample.string(), k);
        EXPECT_EQ(r.status, unitfile::RecordRead::Status::Found) << k;
        // Ties the two ways of reading together: the title listed at place k must be the first
        // field of the record found by counting k markers. This holds here as no title in the
        // sample is itself a marker.
        EXPECT_EQ(r.unit.fields.at(0), titles[static_cast<std::size_t>(k)]);
        EXPECT_EQ(r.unit.fields.at(13), r.unit.fields.at(15)) << "daily minutes stored twice";
    }
}
