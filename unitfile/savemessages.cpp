/*
 * Builds the Italian sentences that tell the user why a save did not happen. A refusal's reason
 * picks a template with one %1 slot, the slot takes either the catalogue's name or a field's
 * caption, and a fixed closing sentence says the file is unchanged. The read-only message follows
 * the same path with its own template. Nothing is kept between calls.
 */
#include "savemessages.h"

#include "fieldtable.h"
#include "recordwriter.h"

#include <string_view>

namespace unitfile {
namespace {

constexpr std::string_view kNothingChanged = "Il salvataggio è stato annullato: il file non è stato modificato.";

// Puts value in place of the first "%1" of text.
std::string filled(std::string_view text, const std::string &value)
{
    std::string out(text);
    const std::size_t at = out.find("%1");
    // Only the first slot is replaced and the inserted value is not scanned again, so a file name
    // that itself contains %1 comes out intact.
    if (at != std::string::npos)
        out.replace(at, 2, value);
    return out;
}

std::string_view reasonText(SaveRefused::Reason reason)
{
    switch (reason) {
    case SaveRefused::Reason::RecordNotInFile:
        return "L'unità da sostituire non si trova più nel file %1: il file potrebbe essere stato modificato da "
               "un'altra copia del programma.";
    case SaveRefused::Reason::RecordChanged:
        return "L'unità da sostituire è stata cambiata nel file %1 da un'altra copia del programma dopo che è stata "
               "letta: per non cancellare quel lavoro, il salvataggio non è stato fatto.";
    case SaveRefused::Reason::Busy:
        return "Il file %1 è in uso: un'altra copia del programma o udtool lo sta salvando. Riprovare fra qualche "
               "secondo.";
    case SaveRefused::Reason::HiddenByCtrlZ:
        return "Il file %1 contiene un segno di fine file (Ctrl+Z) prima della sua fine: un'unità aggiunta dopo di "
               "esso non sarebbe mai visibile.";
    case SaveRefused::Reason::LineEndInValue:
        return "Il campo «%1» contiene un ritorno a capo, che il file non può conservare.";
    }
    // Reached only by a value outside the enumerators; the message is then just a space and the
    // closing sentence.
    return {};
}

// The caption of position p without the spaces that place it on screen;
// past the fields, the narrative's.
std::string captionOf(int position)
{
    // The range test guards the table lookup: 44, or any other position outside 1..43, gives the
    // narrative's caption.
    std::string_view caption = position >= 1 && position <= kFieldCount ? field(position).label : kNarrativeCaption;
    while (!caption.empty() && caption.front() == ' ')
        caption.remove_prefix(1);
    while (!caption.empty() && caption.back() == ' ')
        caption.remove_suffix(1);
    return std::string(caption);
}

} // namespace

std::string refusalMessage(const SaveRefused &refused, const std::string &fileName)
{
    // The LineEndInValue template puts a field caption in its slot; the other templates put the
    // file name there.
    const bool aboutAField = refused.reason() == SaveRefused::Reason::LineEndInValue;
    std::string message = filled(reasonText(refused.reason()), aboutAField ? captionOf(refused.position()) : fileName);
    message += ' ';
    message += kNothingChanged;
    return message;
}

std::string readOnlyMessage(const std::string &fileName)
{
    std::string message = filled("Il file %1 si trova su un disco o in una cartella di sola lettura: non si può "
                                 "salvare.",
                                 fileName);
    message += ' ';
    message += kNothingChanged;
    return message;
}

} // namespace unitfile
