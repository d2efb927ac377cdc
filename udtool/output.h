#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace udtool {

// Standard output in big writes, not one system call per line.
class Output {
public:
    Output() { m_buffer.reserve(kChunk); }
    ~Output() { flush(); }
    Output(const Output &) = delete;
    Output &operator=(const Output &) = delete;

    Output &operator<<(std::string_view s)
    {
        m_buffer.append(s);
        if (m_buffer.size() >= kChunk)
            flush();
        return *this;
    }
    void flush()
    {
        std::fwrite(m_buffer.data(), 1, m_buffer.size(), stdout);
        m_buffer.clear();
    }

private:
    static constexpr std::size_t kChunk = 1 << 20;
    std::string m_buffer;
};

} // namespace udtool
