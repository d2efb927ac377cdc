/*
 * Turns failures into the codes and messages the exceptions carry: codeFromErrno maps errno to a
 * code, and the IoError constructor has ioMessage word it. A value that either switch does not
 * list is kept as its number, so the cause stays visible.
 */
#include "errors.h"

#include <cerrno>

namespace unitfile {

std::string ioMessage(int code)
{
    switch (code) {
    case kFileNotFound:
        return "File not found";
    case kInvalidFilename:
        return "Invalid filename";
    case kTooManyOpenFiles:
        return "Too many open files";
    case kAccessDenied:
        return "File access denied";
    case kReadBeyondEnd:
        return "Read beyond end of file";
    case kDiskFull:
        return "Disk full";
    case kInvalidNumericInput:
        return "Invalid numeric input";
    default:
        // Codes without wording of their own end here too: EROFS becomes kWriteProtected and reads
        // "I/O error 19".
        return std::string("I/O error ").append(std::to_string(code));
    }
}

int codeFromErrno(int err)
{
    switch (err) {
    case ENOENT:
        return kFileNotFound;
    case ENAMETOOLONG:
    case ENOTDIR:
    case EINVAL:
        return kInvalidFilename;
    case EMFILE:
    case ENFILE:
        return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
        return kAccessDenied;
    case EROFS:
        return kWriteProtected;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG:
        return kDiskFull;
    // Other errno values are shown by number; EIO would otherwise read as
    // code 5, "File access denied", so it takes the read-fault code.
    case EIO:
        return kDeviceFault;
    default:
        return err;
    }
}

IoError::IoError(int code, std::string file) : Error(ioMessage(code)), m_code(code), m_file(std::move(file))
{}

void throwFromErrno()
{
    // Call this before anything else can change errno. An errno of 0 is taken as EIO, so the
    // exception carries kDeviceFault rather than a code of 0.
    throw IoError(codeFromErrno(errno ? errno : EIO));
}

ConvertError::ConvertError(const std::string &text) : Error("'" + text + "' is not a valid integer value")
{}

} // namespace unitfile
