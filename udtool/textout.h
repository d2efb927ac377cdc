#pragma once

#include "output.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

// Catalogue bytes (Windows-1252) written out as UTF-8 text, plain, as a JSON
// string's content or as a CSV cell's, one table look-up per byte and eight
// ASCII bytes at a time where nothing needs changing.
namespace udtool::textout {

// What one byte becomes: size bytes of text (size <= 7).
struct Piece {
    char bytes[7];
    unsigned char size;
};
using PieceTable = std::array<Piece, 256>;

extern const PieceTable utf8Pieces;      // the character as UTF-8
extern const PieceTable jsonPieces;      // as UTF-8 inside a JSON string: quote, backslash and controls escaped
extern const PieceTable csvQuotedPieces; // as UTF-8 inside a quoted CSV cell: a quote doubled

namespace detail {

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;

// Masks of the bytes of a word that are zero, equal to b, or below 0x20: the
// high bit of each such byte is set, and the lowest one set is exact (bits
// above it may be set wrongly, which only ever costs a slower path).
constexpr std::uint64_t zeroes(std::uint64_t w) { return (w - kOnes) & ~w & kHighs; }
constexpr std::uint64_t equalTo(std::uint64_t w, unsigned char b) { return zeroes(w ^ (kOnes * b)); }
constexpr std::uint64_t controls(std::uint64_t w) { return (w - kOnes * 0x20) & ~w & kHighs; }

inline std::uint64_t load(const char *p)
{
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

// How many of the word's bytes, from the first in memory, are plain, given
// the mask of those that are not.
inline unsigned plainBytes(std::uint64_t mask)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return static_cast<unsigned>(__builtin_clzll(mask)) / 8;
#elif defined(__GNUC__)
    return static_cast<unsigned>(__builtin_ctzll(mask)) / 8;
#else
    unsigned n = 0;
    while (!(mask & (0x80ull << (8 * n))))
        ++n;
    return n;
#endif
}

// Writes each byte as its piece. special gives the mask of a word's bytes
// that need one; onSpecial sees each such byte.
template <typename Special, typename OnSpecial>
void translate(Output &out, std::string_view in, const PieceTable &table, Special special, OnSpecial onSpecial)
{
    while (!in.empty()) {
        const std::size_t n = in.size() < Output::kMaxPiece / 8 ? in.size() : Output::kMaxPiece / 8;
        char *o = out.room(n * 7);
        const char *p = in.data();
        const char *const end = p + n;
        while (p < end) {
            if (end - p >= 8) {
                // Plain bytes are copied eight at a time, up to the first
                // that needs its piece.
                const std::uint64_t w = load(p);
                std::memcpy(o, p, 8);
                const std::uint64_t mask = special(w);
                if (mask == 0) {
                    o += 8;
                    p += 8;
                    continue;
                }
                const unsigned plain = plainBytes(mask);
                o += plain;
                p += plain;
            }
            const auto c = static_cast<unsigned char>(*p++);
            onSpecial(c);
            const Piece &piece = table[c];
            std::memcpy(o, &piece, 8); // the size byte lands past the text and is overwritten
            o += piece.size;
        }
        out.commit(o);
        in.remove_prefix(n);
    }
}

template <typename Special>
void translate(Output &out, std::string_view in, const PieceTable &table, Special special)
{
    translate(out, in, table, special, [](unsigned char) {});
}

constexpr std::uint64_t jsonSpecial(std::uint64_t w)
{
    return (w & kHighs) | controls(w) | equalTo(w, '"') | equalTo(w, '\\');
}

} // namespace detail

// Which of CR, LF and Ctrl-Z a line holds, in one pass over it.
enum : unsigned { kHoldsCr = 1, kHoldsLf = 2, kHoldsCtrlZ = 4 };
inline unsigned lineBreakers(std::string_view line)
{
    using namespace detail;
    const char *p = line.data();
    const char *const end = p + line.size();
    unsigned found = 0;
    const auto byte = [&found](char c) {
        found |= c == '\r' ? kHoldsCr : c == '\n' ? kHoldsLf : c == '\x1A' ? kHoldsCtrlZ : 0u;
    };
    for (; end - p >= 8; p += 8) {
        const std::uint64_t w = load(p);
        if (equalTo(w, '\r') | equalTo(w, '\n') | equalTo(w, 0x1A)) {
            for (int i = 0; i < 8; ++i)
                byte(p[i]);
        }
    }
    for (; p < end; ++p)
        byte(*p);
    return found;
}

inline void utf8(Output &out, std::string_view bytes)
{
    detail::translate(out, bytes, utf8Pieces, [](std::uint64_t w) { return w & detail::kHighs; });
}

// The content of a JSON string, without its quotes.
inline void json(Output &out, std::string_view bytes)
{
    detail::translate(out, bytes, jsonPieces, detail::jsonSpecial);
}

// The same, saying which of CR, LF and Ctrl-Z the bytes hold (as
// lineBreakers would), found on the way: they are controls, escaped anyway.
inline unsigned jsonSaying(Output &out, std::string_view bytes)
{
    unsigned found = 0;
    detail::translate(out, bytes, jsonPieces, detail::jsonSpecial, [&found](unsigned char c) {
        found |= c == '\r' ? kHoldsCr : c == '\n' ? kHoldsLf : c == 0x1A ? kHoldsCtrlZ : 0u;
    });
    return found;
}

// A JSON string, quotes and all.
inline void jsonString(Output &out, std::string_view bytes)
{
    out << "\"";
    json(out, bytes);
    out << "\"";
}

// Whether a CSV cell holding these bytes needs quotes.
inline bool csvNeedsQuotes(std::string_view bytes)
{
    using namespace detail;
    const char *p = bytes.data();
    const char *const end = p + bytes.size();
    for (; end - p >= 8; p += 8) {
        const std::uint64_t w = load(p);
        if (equalTo(w, ',') | equalTo(w, '"') | equalTo(w, '\r') | equalTo(w, '\n'))
            return true;
    }
    for (; p < end; ++p) {
        if (*p == ',' || *p == '"' || *p == '\r' || *p == '\n')
            return true;
    }
    return false;
}

// The inside of a quoted CSV cell.
inline void csvQuoted(Output &out, std::string_view bytes)
{
    detail::translate(out, bytes, csvQuotedPieces,
                      [](std::uint64_t w) { return (w & detail::kHighs) | detail::equalTo(w, '"'); });
}

// A CSV cell, quoted when it must be.
inline void csvCell(Output &out, std::string_view bytes)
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
