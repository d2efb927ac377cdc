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
