/*
 * Gets memory backed by large pages on Linux, and plain heap memory elsewhere. allocateLarge and
 * freeLarge both round the size through wholeLargePages, so a block must be freed with the byte
 * count it was asked for. adviseLargePages serves memory obtained in other ways and leaves its
 * contents alone.
 */
#include "largepages.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace unitfile {

#ifdef __linux__
namespace {
// 2 MiB; the masks below work only for a power of two.
constexpr std::uintptr_t kLargePage = 2 << 20;

// Rounds up to whole large pages: 3 MiB becomes 4 MiB, while 2 MiB stays as it is.
std::size_t wholeLargePages(std::size_t bytes)
{
    return (bytes + kLargePage - 1) & ~(kLargePage - 1);
}
} // namespace
#endif

void adviseLargePages([[maybe_unused]] void *data, [[maybe_unused]] std::size_t bytes)
{
#ifdef __linux__
    constexpr std::uintptr_t kPage = 4096;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    // Start goes up and end goes down, so pages shared with neighbouring data are left out: 10000
    // bytes at 5000 give 8192 to 12288, one page. A range without a whole page is skipped.
    const std::uintptr_t begin = (start + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t end = (start + bytes) & ~(kPage - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

void *allocateLarge(std::size_t bytes)
{
#ifdef __linux__
    // Mapped with a large page to spare, then trimmed to the boundary.
    const std::size_t size = wholeLargePages(bytes);
    void *map = ::mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED)
        throw std::bad_alloc();
    const auto base = reinterpret_cast<std::uintptr_t>(map);
    // With base at 3 MiB and size 2 MiB, start is 4 MiB; 1 MiB is unmapped before it and 1 MiB
    // after 6 MiB.
    const std::uintptr_t start = (base + kLargePage - 1) & ~(kLargePage - 1);
    if (start > base)
        ::munmap(map, start - base);
    if (const std::uintptr_t end = base + size + kLargePage; end > start + size)
        ::munmap(reinterpret_cast<void *>(start + size), end - (start + size));
    ::madvise(reinterpret_cast<void *>(start), size, MADV_HUGEPAGE);
    return reinterpret_cast<void *>(start);
#else
    return ::operator new(bytes);
#endif
}

void freeLarge(void *block, [[maybe_unused]] std::size_t bytes) noexcept
{
#ifdef __linux__
    ::munmap(block, wholeLargePages(bytes));
#else
    ::operator delete(block);
#endif
}

} // namespace unitfile
