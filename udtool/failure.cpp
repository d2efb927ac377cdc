/*
 * Turns an error code of the catalogue library into an Italian message, and wraps that message in
 * an exception that also keeps the parts it was made from.
 */
#include "failure.h"

#include "errors.h"

namespace udtool {

// The base class is initialised before the members, so the message is built while subject and
// doing still hold their text; only then are they moved.
FileFailure::FileFailure(std::string subject, int code, std::string doing)
    : std::runtime_error(describeFailure(subject, code, doing)), m_subject(std::move(subject)), m_code(code),
      m_doing(std::move(doing))
{}

std::string describeFailure(const std::string &subject, int code, const std::string &doing)
{
    std::string what;
    switch (code) {
    case unitfile::kFileNotFound:
        what = "non esiste";
        break;
    case unitfile::kInvalidFilename:
        what = "il nome non è valido";
        break;
    case unitfile::kTooManyOpenFiles:
        what = "troppi file aperti";
        break;
    case unitfile::kAccessDenied:
        what = "accesso negato";
        break;
    case unitfile::kWriteProtected:
        what = "il disco o la cartella sono di sola lettura";
        break;
    case unitfile::kDeviceFault:
        what = "errore del dispositivo";
        break;
    case unitfile::kReadBeyondEnd:
        what = "lettura oltre la fine del file";
        break;
    case unitfile::kDiskFull:
        what = "disco pieno o file troppo grande";
        break;
    default:
        what = "errore di ingresso/uscita " + std::to_string(code);
        break;
    }
    // With subject "a.json" and doing "lettura", kFileNotFound gives "a.json: lettura: non esiste"
    // and then the brackets; an empty doing drops out together with its colon.
    return subject + ": " + (doing.empty() ? std::string() : doing + ": ") + what + " (" + unitfile::ioMessage(code) +
           ")";
}

} // namespace udtool
