/*
 * Parses in one pass from left to right: spaces are skipped, a prefix picks hexadecimal or
 * decimal, and the digits are summed in 64 bits. Failures at any stage leave through the one fail
 * lambda, whose ConvertError carries the whole text.
 */
#include "optionvalue.h"

#include "errors.h"

#include <string>

namespace unitfile {
namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::int32_t parseOptionValue(std::string_view text)
{
    const auto fail = [&]() -> std::int32_t { throw ConvertError(std::string(text)); };

    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i == text.size())
        return fail();

    bool hex = false;
    // The prefix comes before any sign test, so "$-1" fails at the '-', which is no hex digit.
    if (text[i] == '$' || text[i] == 'x' || text[i] == 'X') {
        hex = true;
        ++i;
    } else if (text[i] == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }

    if (hex) {
        if (i == text.size())
            return fail();
        std::uint64_t value = 0;
        for (; i < text.size(); ++i) {
            const int d = hexDigit(text[i]);
            if (d < 0)
                return fail();
            // The check after each digit keeps value within 32 bits before the next
            // multiplication, so text of any length cannot wrap it.
            value = value * 16 + static_cast<std::uint64_t>(d);
            if (value > 0xFFFFFFFFull)
                return fail();
        }
        // "$7FFFFFFF" gives 2147483647, "$80000000" gives -2147483648 and "$FFFFFFFF" gives -1.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    }

    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size())
        return fail();
    // The negative side reaches one further: "-2147483648" passes, "2147483648" throws.
    const std::uint64_t limit = negative ? 2147483648ull : 2147483647ull;
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return fail();
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > limit)
            return fail();
    }
    // Negated in 64 bits, since 2147483648 has no positive 32-bit form.
    return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(value)) : static_cast<std::int32_t>(value);
}

} // namespace unitfile
