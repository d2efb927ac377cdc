/*
 * Converts Windows-1252 bytes to UTF-8 straight into Output's buffer, with the escaping each
 * format needs. One template does the work; every format hands it a predicate choosing the ASCII
 * bytes to replace and a function giving the replacement, and the two must agree. The line-break
 * scan is separate: it writes nothing and returns bits for the unitjson checks.
 */
#include "textout.h"

#include "cp1252.h"

#include <algorithm>
#include <array>
#include <string>

namespace udtool::textout {
namespace {

// No byte becomes more than this many bytes of text (\u00XX).
constexpr std::size_t kLongestPiece = 6;

// Writes each byte as its UTF-8 character. special picks the ASCII bytes
// that escape turns into something else; runs of the other ASCII bytes are
// copied as they are.
template <typename Special, typename Escape>
void translate(Output &out, std::string_view in, Special special, Escape escape)
{
    while (!in.empty()) {
        // At most 524288 / 6 = 87381 input bytes a turn, so even if each grew to six the 524286
        // bytes stay within kMaxPiece.
        const std::string_view part = in.substr(0, Output::kMaxPiece / kLongestPiece);
        // The pointer is good only until the next write to out, so nothing else may use out before
        // commit().
        char *o = out.room(part.size() * kLongestPiece);
        const char *p = part.data();
        const char *const end = p + part.size();
        for (;;) {
            const char *run = p;
            while (p < end && static_cast<unsigned char>(*p) < 0x80 && !special(*p))
                ++p;
            o = std::copy(run, p, o);
            if (p == end)
                break;
            const auto c = static_cast<unsigned char>(*p++);
            // Bytes from 0x80 up never reach escape, whatever the format.
            const std::string_view piece = c < 0x80 ? escape(c) : cp1252::utf8Of(c);
            o = std::copy(piece.begin(), piece.end(), o);
        }
        out.commit(o);
        in.remove_prefix(part.size());
    }
}

bool noneSpecial(char)
{
    return false;
}

// Never called in practice, as noneSpecial picks no byte; translate just needs something to call.
std::string_view noEscape(unsigned char)
{
    return {};
}

bool jsonSpecial(char c)
{
    return static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\';
}

bool csvSpecial(char c)
{
    return c == '"';
}

std::string_view jsonEscape(unsigned char c)
{
    // Built once and kept, so the returned views stay valid.
    static const auto controls = [] {
        std::array<std::string, 0x20> t;
        static const char hex[] = "0123456789abcdef";
        for (std::size_t b = 0; b < t.size(); ++b)
            t[b] = {'\\', 'u', '0', '0', hex[b >> 4], hex[b & 15]};
        t['\b'] = "\\b";
        t['\t'] = "\\t";
        t['\n'] = "\\n";
        t['\f'] = "\\f";
        t['\r'] = "\\r";
        return t;
    }();
    if (c < 0x20)
        return controls[c];
    // Anything but a quote is taken for a backslash, which holds only for bytes jsonSpecial
    // picked.
    return c == '"' ? "\\\"" : "\\\\";
}

std::string_view csvEscape(unsigned char)
{
    return "\"\"";
}

} // namespace

unsigned lineBreakers(std::string_view line)
{
    // Bits add up: a line with both CR and LF gives 1 | 2 = 3.
    unsigned found = 0;
    for (const char c : line)
        found |= c == '\r' ? kHoldsCr : c == '\n' ? kHoldsLf : c == '\x1A' ? kHoldsCtrlZ : 0u;
    return found;
}

void utf8(Output &out, std::string_view bytes)
{
    translate(out, bytes, noneSpecial, noEscape);
}

void json(Output &out, std::string_view bytes)
{
    translate(out, bytes, jsonSpecial, jsonEscape);
}

void jsonString(Output &out, std::string_view bytes)
{
    out << "\"";
    json(out, bytes);
    out << "\"";
}

bool csvNeedsQuotes(std::string_view bytes)
{
    return std::any_of(bytes.begin(), bytes.end(),
                       [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; });
}

void csvQuoted(Output &out, std::string_view bytes)
{
    translate(out, bytes, csvSpecial, csvEscape);
}

void csvCell(Output &out, std::string_view bytes)
{
    if (!csvNeedsQuotes(bytes)) {
        utf8(out, bytes);
        return;
    }
    // For example, a"b comes out as "a""b".
    out << "\"";
    csvQuoted(out, bytes);
    out << "\"";
}

} // namespace udtool::textout
