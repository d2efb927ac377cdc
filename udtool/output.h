#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace udtool {

// Standard output in big writes, every one of them checked: a failure throws
// FileFailure for "standard output", a reader that went away OutputClosed.
class Output {
public:
    // Pieces written through room() are at most this long.
    static constexpr std::size_t kMaxPiece = 1 << 19;

    Output();
    // Writes what is left, quietly: a command reports failures by flush().
    ~Output();
    Output(const Output &) = delete;
    Output &operator=(const Output &) = delete;

    Output &operator<<(std::string_view s)
    {
        if (s.size() <= kCapacity - m_size) {
            std::char_traits<char>::copy(m_data.get() + m_size, s.data(), s.size());
            m_size += s.size();
        } else {
            writeLong(s);
        }
        return *this;
    }

    // Space for up to n bytes (n <= kMaxPiece, and 8 more may be scribbled
    // on), to be filled and handed back with commit(end).
    char *room(std::size_t n)
    {
        if (n + 8 > kCapacity - m_size)
            drain();
        return m_data.get() + m_size;
    }
    void commit(const char *end) { m_size = static_cast<std::size_t>(end - m_data.get()); }

    // Writes everything so far; throws as the writes do.
    void flush() { drain(); }

private:
    static constexpr std::size_t kCapacity = 1 << 20;
    void drain();
    void writeLong(std::string_view s);

    std::unique_ptr<char[]> m_data;
    std::size_t m_size = 0;
    bool m_broken = false;
};

// Closes standard output once a command has written to it, reporting what
// the close reports (a file system may say only then that a write failed).
void closeStandardOutput();

// Standard output ends in a pipe whose reader has gone (as `udtool list |
// head -1` leaves it): the command stops without a word.
struct OutputClosed {};

} // namespace udtool
