#include "textout.h"

#include "cp1252.h"

#include <algorithm>
#include <array>
#include <string>

namespace udtool::textout {
namespace {

// No byte becomes more than this many bytes of text (\u00XX).
constexpr std::size_t kLongestPiece = 6;

// Writes each byte as its UTF-8 character, or as what escape makes of it
// (an empty view for a byte that stands for itself).
template <typename Escape>
void translate(Output &out, std::string_view in, Escape escape)
{
    while (!in.empty()) {
        const std::string_view part = in.substr(0, Output::kMaxPiece / kLongestPiece);
        char *o = out.room(part.size() * kLongestPiece);
        for (const char b : part) {
            const auto c = static_cast<unsigned char>(b);
            std::string_view piece = escape(c);
            if (piece.empty()) {
                if (c < 0x80) {
                    *o++ = b;
                    continue;
                }
                piece = cp1252::utf8Of(c);
            }
            o = std::copy(piece.begin(), piece.end(), o);
        }
        out.commit(o);
        in.remove_prefix(part.size());
    }
}

std::string_view asItself(unsigned char)
{
    return {};
}

std::string_view jsonEscape(unsigned char c)
{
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
    if (c == '"')
        return "\\\"";
    if (c == '\\')
        return "\\\\";
    return {};
}

std::string_view csvEscape(unsigned char c)
{
    return c == '"' ? std::string_view("\"\"") : std::string_view();
}

} // namespace

unsigned lineBreakers(std::string_view line)
{
    unsigned found = 0;
    for (const char c : line)
        found |= c == '\r' ? kHoldsCr : c == '\n' ? kHoldsLf : c == '\x1A' ? kHoldsCtrlZ : 0u;
    return found;
}

void utf8(Output &out, std::string_view bytes)
{
    translate(out, bytes, asItself);
}

void json(Output &out, std::string_view bytes)
{
    translate(out, bytes, jsonEscape);
}

void jsonString(Output &out, std::string_view bytes)
{
    out << "\"";
    json(out, bytes);
    out << "\"";
}

bool csvNeedsQuotes(std::string_view bytes)
{
    return bytes.find_first_of(",\"\r\n") != std::string_view::npos;
}

void csvQuoted(Output &out, std::string_view bytes)
{
    translate(out, bytes, csvEscape);
}

void csvCell(Output &out, std::string_view bytes)
{
    if (!csvNeedsQuotes(bytes)) {
        utf8(out, bytes);
        return;
    }
    out << "\"";
    csvQuoted(out, bytes);
    out << "\"";
}

} // namespace udtool::textout
