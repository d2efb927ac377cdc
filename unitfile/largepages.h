#pragma once

#include <cstddef>

namespace unitfile {

// Asks the system to back the whole pages inside [data, data + bytes) with
// large pages where it gives them for the asking (Linux), so that filling a
// block of hundreds of megabytes does not fault every 4 KiB. Elsewhere, and
// when refused, nothing happens: the memory works the same either way.
void adviseLargePages(void *data, std::size_t bytes);

} // namespace unitfile
