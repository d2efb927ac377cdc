/*
 * Reads a record's field lines by position, with an empty string past the end, grows them on
 * writing, and picks out the narrative lines shown.
 */
#include "unit.h"

namespace unitfile {

const std::string &Unit::field(int p) const
{
    static const std::string none;
    const auto i = static_cast<std::size_t>(p - 1);
    return p >= 1 && i < fields.size() ? fields[i] : none;
}

std::string &Unit::field(int p)
{
    const auto i = static_cast<std::size_t>(p - 1);
    // Growing may move the strings, so references from earlier calls go stale; skipped positions
    // become empty fields that complete() counts.
    if (fields.size() <= i)
        fields.resize(i + 1);
    return fields[i];
}

bool Unit::complete() const
{
    return fields.size() == static_cast<std::size_t>(kFieldCount) && !terminator.empty();
}

std::vector<std::string_view> shownNarrative(const Unit &unit)
{
    std::vector<std::string_view> shown;
    shown.reserve(unit.narrative.size());
    for (const std::string &line : unit.narrative) {
        if (shownInNarrative(line))
            shown.push_back(line);
    }
    return shown;
}

} // namespace unitfile
