// Any text as an option line: it converts or is refused, and a number that
// converts means what its digits say.
#include "errors.h"
#include "optionvalue.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    try {
        const std::int32_t value = unitfile::parseOptionValue(text);
        // A plain decimal line converts to itself.
        const std::string::size_type start = text.find_first_not_of(' ');
        const std::string body = start == std::string::npos ? std::string() : text.substr(start);
        if (body.find_first_not_of("0123456789") == std::string::npos && body.size() < 10 &&
            std::to_string(value) != std::to_string(std::stoll(body)))
            std::abort();
    } catch (const unitfile::ConvertError &e) {
        if (e.message() != "'" + text + "' is not a valid integer value")
            std::abort();
    }
    return 0;
}
