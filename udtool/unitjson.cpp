// What a line may be in the JSON form of a unit, plain or kept as stored.
#include "unitjson.h"

#include "textout.h"
#include "unitformat.h"

namespace unitjson {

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
Problem plainTextProblem(const unitfile::FieldSpec &f, std::string_view line, unsigned breakers)
{
    if (const Problem p = storableProblem(line, breakers); p != Problem::None)
        return p;
    if (breakers & udtool::textout::kHoldsLf)
        return Problem::LineFeed;
    if (f.position == unitfile::kTitlePosition && unitfile::isBlank(line))
        return Problem::BlankTitle;
    if (f.encoding == unitfile::FieldEncoding::Masked && line.size() > static_cast<std::size_t>(f.width))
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
    case Problem::None:
        break;
    case Problem::CarriageReturn:
        return "contiene un ritorno a capo (CR)";
    case Problem::LineFeed:
        return "contiene un ritorno a capo (LF)";
    case Problem::CtrlZ:
        return "contiene Ctrl-Z, che chiuderebbe il file";
    case Problem::Marker:
        return "è fatto solo del carattere ç (con spazi al più), che il programma leggerebbe come inizio di un'unità";
    case Problem::Terminator:
        return "è fatta solo di § e spazi: il programma non la mostrerebbe";
    case Problem::EndsRecord:
        return "è il solo carattere §, che chiuderebbe l'unità";
    case Problem::BlankTitle:
        return "è vuoto";
    case Problem::TooLong:
        return "ha più caratteri delle posizioni della sua casella";
    }
    return {};
}

} // namespace unitjson
