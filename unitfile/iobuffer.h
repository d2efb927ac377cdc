#pragma once

#include <cstddef>
#include <memory>
#include <new>

namespace unitfile {

// Room that read() and write() copy into and out of. It starts on a cache
// line: a large block from malloc starts 16 bytes past a page boundary, and
// some processors copy between the page cache and such an address several
// times slower (a 104 MB catalogue read in 50 ms instead of 14).
class IoBuffer {
public:
    explicit IoBuffer(std::size_t size = 0) { resize(size); }

    // The old contents are not kept.
    void resize(std::size_t size)
    {
        m_data.reset(size ? static_cast<char *>(::operator new[](size, kAlignment)) : nullptr);
        m_size = size;
    }

    char *data() { return m_data.get(); }
    const char *data() const { return m_data.get(); }
    std::size_t size() const { return m_size; }
    char &operator[](std::size_t i) { return m_data[i]; }
    char operator[](std::size_t i) const { return m_data[i]; }

private:
    static constexpr std::align_val_t kAlignment{64};
    struct Release {
        void operator()(char *p) const { ::operator delete[](p, kAlignment); }
    };
    std::unique_ptr<char[], Release> m_data;
    std::size_t m_size = 0;
};

} // namespace unitfile
