#pragma once

#include <stdexcept>
#include <string>

namespace udtool {

// A file, folder or stream other than the catalogue could not be read or
// written; code is the catalogue library's error code (unitfile::ErrorCode).
class FileFailure : public std::runtime_error {
public:
    FileFailure(std::string subject, int code, std::string doing = {});
    const std::string &subject() const { return m_subject; }
    int code() const { return m_code; }
    // What was being done, in Italian ("" when the code says enough).
    const std::string &doing() const { return m_doing; }

private:
    std::string m_subject;
    int m_code;
    std::string m_doing;
};

// The whole message for a failed read or write of subject, in Italian, with
// the words the program itself shows for the same failure in brackets.
std::string describeFailure(const std::string &subject, int code, const std::string &doing = {});

} // namespace udtool
