#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace udtool {

// Standard output in big writes, every one of them checked: a failure throws
// FileFailure for "standard output", a reader that went away OutputClosed.
class Output {
public:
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
