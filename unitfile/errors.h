#pragma once

#include <stdexcept>
#include <string>

// Failures of the unit-file routines. Messages are Windows-1252 byte strings,
// like every text the catalogue holds, since a conversion error quotes a line.
namespace unitfile {

// Error codes of file operations: the operating system's codes for refused
// opens, reads and writes (as the catalogue's home platform numbers them), and
// the library's own codes from 100 on.
enum ErrorCode : int {
    kFileNotFound = 2,
    kInvalidFilename = 3,
    kTooManyOpenFiles = 4,
    kAccessDenied = 5,
    kWriteProtected = 19, // a read-only file system, as a write-protected disk
    kDeviceFault = 30,
    kReadBeyondEnd = 100,
    kDiskFull = 101,
    kInvalidNumericInput = 106,
};

// The one place that turns an error code into its message.
std::string ioMessage(int code);

// Maps an errno value of this system to the error code its message is chosen by.
int codeFromErrno(int err);

// The base of the catalogue routines' failures. message() holds the whole
// message, NUL bytes included (a quoted line may hold them; what() stops at
// the first).
class Error : public std::runtime_error {
public:
    explicit Error(const std::string &message) : std::runtime_error(message), m_message(message) {}
    const std::string &message() const noexcept { return m_message; }

private:
    std::string m_message;
};

class IoError : public Error {
public:
    // file names the file that failed when it is not the one the routine
    // was asked to work on (the scratch file of a save, for one).
    explicit IoError(int code, std::string file = {});
    int code() const noexcept { return m_code; }
    const std::string &file() const noexcept { return m_file; }

private:
    int m_code;
    std::string m_file;
};

// Throws the IoError for the current errno.
[[noreturn]] void throwFromErrno();

// A text that should hold an integer but does not.
class ConvertError : public Error {
public:
    explicit ConvertError(const std::string &text);
};

} // namespace unitfile
