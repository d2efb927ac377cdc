// The yardstick for udtool list: maps a catalogue into memory and prints the
// line after each marker line, as bare bytes, with nothing else done.
//   markerlines FILE
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    if (argc != 2)
        return 2;
    const int fd = open(argv[1], O_RDONLY);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0)
        return 1;
    const auto size = static_cast<std::size_t>(st.st_size);
    // mmap refuses a length of zero, so an empty file ends here with no output.
    if (size == 0)
        return 0;
    const char *const begin = static_cast<const char *>(mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0));
    if (begin == MAP_FAILED)
        return 1;
    const char *const end = begin + size;
    std::string out;
    out.reserve(1 << 20);
    // Without the cast, a signed char such as \xE7 would be negative and pass for a blank.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    for (const char *p = begin;
         (p = static_cast<const char *>(std::memchr(p, '\xE7', static_cast<std::size_t>(end - p))));) {
        // The marker byte's line must hold nothing else but blanks.
        const char *lineEnd = static_cast<const char *>(std::memchr(p, '\r', static_cast<std::size_t>(end - p)));
        if (!lineEnd)
            break;
        // The search lands on the byte, not on the line's start, so what precedes it has to be
        // checked too. A second \xE7 on the line also disqualifies it.
        const char *start = p;
        while (start > begin && start[-1] != '\n' && start[-1] != '\r')
            --start;
        bool marker = true;
        for (const char *c = start; c < lineEnd && marker; ++c)
            marker = c == p || blank(*c);
        const char *title = lineEnd + 1;
        if (title < end && *title == '\n')
            ++title;
        // Resuming at the next line means a text line with several such bytes is scanned once.
        if (!marker) {
            p = title;
            continue;
        }
        const char *titleEnd =
            static_cast<const char *>(std::memchr(title, '\r', static_cast<std::size_t>(end - title)));
        // A title on the last line may lack its CR; it then runs to the end of the file.
        if (!titleEnd)
            titleEnd = end;
        out.append(title, titleEnd).push_back('\n');
        if (out.size() >= (1 << 20)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
        // Going on from the title's end means a \xE7 inside the title is never tested as a marker.
        p = titleEnd;
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
