#pragma once

#include <cstddef>
#include <string_view>

namespace unitfile {

inline constexpr char kMarker = '\xE7';     // a line of this byte opens a record
inline constexpr char kTerminator = '\xA7'; // a line of this byte closes it
inline constexpr int kFieldCount = 43;      // field lines after the marker
inline constexpr char kCtrlZ = '\x1A';      // ends the readable content of a file
// An append cuts the file at a Ctrl-Z among its last bytes, as editors of the
// catalogue's home platform leave one there.
inline constexpr std::size_t kCtrlZWindow = 128;

inline constexpr const char *kUnitFileName = "invio.dat";
inline constexpr const char *kScratchFileName = "temp.tmp";
inline constexpr const char *kReadmeFileName = "leggimi.txt";
// The files the program needs in its folder; only the catalogue and the
// readme are ever read, the others must merely be there.
inline constexpr const char *kRequiredFiles[] = {
    kUnitFileName, "abilita.dat", "area.dat", "modalita.dat", "spazi.dat", "strum.dat", kReadmeFileName, "tiphand.dat",
};

// How a check box's field line stores its state.
inline constexpr std::string_view kTicked = "T";
inline constexpr std::string_view kUnticked = "F";

// Whether a line starts right after these bytes: they are none, or end with
// a CR (alone, or before an LF).
inline bool endsLine(std::string_view before)
{
    return before.empty() || before.back() == '\r' || before.ends_with("\r\n");
}

// The line less its leading and trailing bytes 0x00..0x20.
inline std::string_view trimmed(std::string_view line)
{
    std::size_t b = 0;
    std::size_t e = line.size();
    while (b < e && static_cast<unsigned char>(line[b]) <= 0x20)
        ++b;
    while (e > b && static_cast<unsigned char>(line[e - 1]) <= 0x20)
        --e;
    return line.substr(b, e - b);
}

inline bool isBlank(std::string_view line)
{
    return trimmed(line).empty();
}

namespace detail {
inline bool trimsTo(std::string_view line, char byte)
{
    // Every line of the file is tested: a text line fails at its first
    // visible byte, so no line is scanned twice.
    std::size_t i = 0;
    while (i < line.size() && static_cast<unsigned char>(line[i]) <= 0x20)
        ++i;
    if (i == line.size() || line[i] != byte)
        return false;
    for (++i; i < line.size(); ++i) {
        if (static_cast<unsigned char>(line[i]) > 0x20)
            return false;
    }
    return true;
}
} // namespace detail

inline bool isMarker(std::string_view line)
{
    return detail::trimsTo(line, kMarker);
}

inline bool isTerminator(std::string_view line)
{
    return detail::trimsTo(line, kTerminator);
}

} // namespace unitfile
