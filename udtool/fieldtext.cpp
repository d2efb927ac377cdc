#include "fieldtext.h"

#include "errors.h"
#include "optionvalue.h"

namespace udtool {
namespace {

// Blank lines are no number: told without the library's exception, since
// catalogues of empty records hold millions of them.
bool blank(std::string_view line)
{
    return line.find_first_not_of(' ') == std::string_view::npos;
}

} // namespace

bool plainOption(const unitfile::FieldSpec &f, std::string_view line, int &value)
{
    if (line == "-1") {
        value = -1;
        return true;
    }
    if (line.empty() || line.size() > 9 || (line[0] == '0' && line.size() > 1))
        return false;
    int v = 0;
    for (const char c : line) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    if (v >= static_cast<int>(f.options.size()))
        return false;
    value = v;
    return true;
}

std::string_view optionText(const unitfile::FieldSpec &f, std::string_view line)
{
    int value = 0;
    if (plainOption(f, line, value))
        return value < 0 ? std::string_view() : std::string_view(f.options[static_cast<std::size_t>(value)]);
    if (blank(line))
        return {};
    return unitfile::optionText(f.position, line);
}

bool readsAsNumber(std::string_view line)
{
    if (blank(line))
        return false;
    // Spaces, a sign and a few digits: a number whatever the digits.
    std::size_t i = line.find_first_not_of(' ');
    if (line[i] == '-' || line[i] == '+')
        ++i;
    const std::size_t digits = line.size() - i;
    if (digits > 0 && digits <= 9 && line.find_first_not_of("0123456789", i) == std::string_view::npos)
        return true;
    try {
        unitfile::parseOptionValue(line);
        return true;
    } catch (const unitfile::ConvertError &) {
        return false;
    }
}

} // namespace udtool
