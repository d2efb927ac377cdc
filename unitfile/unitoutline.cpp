/*
 * Turns a unit into a display outline: a title, a completeness flag and eight sections in fixed
 * order. Field tables decide which rows a section gets, and shownValue turns each stored line into
 * UTF-8 text for them. Timing, narrative and devices have their own builders because their rows
 * are not plain name and value pairs.
 */
#include "unitoutline.h"

#include "cp1252.h"
#include "fieldtable.h"

#include <algorithm>
#include <utility>

namespace unitfile {
namespace {

OutlineRow fieldRow(const Unit &unit, const FieldSpec &f)
{
    return {f.name, shownValue(unit, f.position)};
}

OutlineSection fields(const Unit &unit, FieldSection section)
{
    OutlineSection out{OutlineKind::Fields, sectionHeading(section), {}, {}};
    const auto inSection = [section](const FieldSpec &f) { return f.section == section; };
    out.rows.reserve(static_cast<std::size_t>(std::count_if(fieldTable().begin(), fieldTable().end(), inSection)));
    for (const FieldSpec &f : fieldTable()) {
        if (inSection(f))
            out.rows.push_back(fieldRow(unit, f));
    }
    return out;
}

// The timing rows, then the totals.
OutlineSection timing(const Unit &unit)
{
    OutlineSection out{OutlineKind::Fields, sectionHeading(FieldSection::Timing), {}, {}};
    out.rows.reserve(timingRows().size() + 2);
    for (const TimingRow &t : timingRows()) {
        OutlineRow row{t.caption, {}, true};
        // An empty amount is left out, but the row is still added, so a timing row may show its
        // caption alone. The looked-up key is dereferenced untested: every key in the timing table
        // must name a field.
        if (std::string hours = shownValue(unit, fieldByKey(t.hoursKey)->position); !hours.empty())
            row.amounts.push_back({"ore", std::move(hours)});
        // A null minutes key marks a row that has hours only.
        if (t.minutesKey) {
            if (std::string minutes = shownValue(unit, fieldByKey(t.minutesKey)->position); !minutes.empty())
                row.amounts.push_back({"minuti", std::move(minutes)});
        }
        out.rows.push_back(std::move(row));
    }
    out.rows.push_back(fieldRow(unit, *fieldByKey("giorni_totali")));
    out.rows.push_back(fieldRow(unit, *fieldByKey("ore_totali")));
    return out;
}

OutlineSection narrative(const Unit &unit)
{
    OutlineSection out{OutlineKind::Narrative, kNarrativeCaption, {}, {}};
    out.lines.reserve(unit.narrative.size());
    // Lines the program does not show are kept too, with a false flag, so the outline still holds
    // the whole stored narrative.
    for (const std::string &line : unit.narrative)
        out.lines.push_back({cp1252::toUtf8(line), shownInNarrative(line)});
    return out;
}

// The devices ticked, by name.
OutlineSection devices(const Unit &unit)
{
    OutlineSection out{OutlineKind::Items, sectionHeading(FieldSection::Devices), {}, {}};
    out.rows.reserve(positionsOf(FieldEncoding::Flag).size());
    for (int p : positionsOf(FieldEncoding::Flag)) {
        // Only a line that is exactly "T" counts as ticked; a missing field reads as empty and so
        // as unticked.
        if (unit.field(p) == kTicked)
            out.rows.push_back({field(p).name, {}});
    }
    // With nothing ticked, one placeholder row keeps the section from being empty.
    if (out.rows.empty())
        out.rows.push_back({kNoDevices, {}});
    return out;
}

} // namespace

std::string shownValue(const Unit &unit, int position)
{
    const std::string &line = unit.field(position);
    // An option's line is a stored code, so its text is returned as the table gives it, without
    // the trimming below.
    if (field(position).encoding == FieldEncoding::Option)
        return std::string(optionText(position, line));
    std::string text = cp1252::toUtf8(line);
    // Only spaces are trimmed, not other control bytes. For "  12 " b is 2 and the last non-space
    // is at 3, so 2 characters are kept: "12".
    const auto b = text.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : text.substr(b, text.find_last_not_of(' ') - b + 1);
}

UnitOutline unitOutline(const Unit &unit)
{
    UnitOutline out;
    out.title = shownValue(unit, kTitlePosition);
    // Tested after trimming, so a title of spaces alone also gets the untitled text.
    if (out.title.empty())
        out.title = kUntitled;
    out.complete = unit.complete();
    out.sections.reserve(8);
    out.sections.push_back(fields(unit, FieldSection::School));
    out.sections.push_back(fields(unit, FieldSection::Pupil));
    out.sections.push_back(fields(unit, FieldSection::Teaching));
    out.sections.push_back(timing(unit));
    out.sections.push_back(narrative(unit));
    out.sections.push_back(fields(unit, FieldSection::Software));
    out.sections.push_back(devices(unit));
    out.sections.push_back(fields(unit, FieldSection::Commercial));
    return out;
}

} // namespace unitfile
