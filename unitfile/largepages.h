#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <string>

namespace unitfile {

// Asks the system to back the whole pages inside [data, data + bytes) with
// large pages where it gives them for the asking (Linux), so that filling a
// block of hundreds of megabytes does not fault every 4 KiB. Elsewhere, and
// when refused, nothing happens: the memory works the same either way.
void adviseLargePages(void *data, std::size_t bytes);

// A block of memory that starts on a large-page boundary and is advised as
// above, so that none of it is left to 4 KiB pages (a fault of one of those
// costs as much as zeroing a few hundred KiB on some virtual machines).
// Elsewhere plain operator new. freeLarge takes the same size back.
void *allocateLarge(std::size_t bytes);
void freeLarge(void *block, std::size_t bytes) noexcept;

// An allocator that takes blocks of kFrom bytes and more from
// allocateLarge, smaller ones from the heap.
template <typename T>
struct LargePageAllocator {
    using value_type = T;
    static constexpr std::size_t kFrom = 512 << 10;

    LargePageAllocator() = default;
    template <typename U>
    LargePageAllocator(const LargePageAllocator<U> &) noexcept
    {
    }
    T *allocate(std::size_t n)
    {
        const std::size_t bytes = n * sizeof(T);
        return static_cast<T *>(bytes >= kFrom ? allocateLarge(bytes) : ::operator new(bytes));
    }
    void deallocate(T *p, std::size_t n) noexcept
    {
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= kFrom)
            freeLarge(p, bytes);
        else
            ::operator delete(p);
    }
    template <typename U>
    bool operator==(const LargePageAllocator<U> &) const noexcept
    {
        return true;
    }
};

// Bytes in large pages: a buffer of records to write, or for copying.
using LargeString = std::basic_string<char, std::char_traits<char>, LargePageAllocator<char>>;

// A fixed buffer from allocateLarge, freed with its owner.
class LargeBuffer {
public:
    explicit LargeBuffer(std::size_t bytes) : m_data(static_cast<char *>(allocateLarge(bytes))), m_size(bytes) {}
    ~LargeBuffer() { freeLarge(m_data, m_size); }
    LargeBuffer(const LargeBuffer &) = delete;
    LargeBuffer &operator=(const LargeBuffer &) = delete;

    char *data() const { return m_data; }
    std::size_t size() const { return m_size; }

private:
    char *m_data;
    std::size_t m_size;
};

} // namespace unitfile
