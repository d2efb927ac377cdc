#pragma once

#include <QString>

// How much of a long text the boxes lay out. Qt lays a box's line out whole,
// at about a microsecond a character, while the window waits: a catalogue
// line has no length limit, so longer texts are shown cut and kept whole.
namespace longtext {

// A one-line box.
inline constexpr qsizetype kShownInBox = 100000;
// A line of a multi-line box: breaking a line without spaces into rows takes
// time growing with the square of its length.
inline constexpr qsizetype kShownInMemoLine = 20000;
// An entry of a drop-down list; the list itself elides it to its width.
inline constexpr qsizetype kShownInList = 1000;

// How many characters of text are shown when at most limit may be: never
// half of a surrogate pair.
inline qsizetype shownLength(QStringView text, qsizetype limit)
{
    if (text.size() <= limit)
        return text.size();
    return text.at(limit - 1).isHighSurrogate() ? limit - 1 : limit;
}

} // namespace longtext
