#include "textout.h"

#include "cp1252.h"

namespace udtool::textout {
namespace {

Piece pieceOf(std::string_view text)
{
    Piece piece{};
    std::memcpy(piece.bytes, text.data(), text.size());
    piece.size = static_cast<unsigned char>(text.size());
    return piece;
}

std::string utf8Of(unsigned char byte)
{
    return cp1252::toUtf8(std::string_view(reinterpret_cast<const char *>(&byte), 1));
}

PieceTable makeUtf8()
{
    PieceTable t{};
    for (int b = 0; b < 256; ++b)
        t[static_cast<std::size_t>(b)] = pieceOf(utf8Of(static_cast<unsigned char>(b)));
    return t;
}

PieceTable makeJson()
{
    PieceTable t = makeUtf8();
    static const char hex[] = "0123456789abcdef";
    for (int b = 0; b < 0x20; ++b) {
        const char code[] = {'\\', 'u', '0', '0', hex[b >> 4], hex[b & 15], 0};
        t[static_cast<std::size_t>(b)] = pieceOf(code);
    }
    t['\b'] = pieceOf("\\b");
    t['\t'] = pieceOf("\\t");
    t['\n'] = pieceOf("\\n");
    t['\f'] = pieceOf("\\f");
    t['\r'] = pieceOf("\\r");
    t['"'] = pieceOf("\\\"");
    t['\\'] = pieceOf("\\\\");
    return t;
}

PieceTable makeCsvQuoted()
{
    PieceTable t = makeUtf8();
    t['"'] = pieceOf("\"\"");
    return t;
}

} // namespace

const PieceTable utf8Pieces = makeUtf8();
const PieceTable jsonPieces = makeJson();
const PieceTable csvQuotedPieces = makeCsvQuoted();

} // namespace udtool::textout
