#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace unitfile {

// Where a reader takes its bytes from: a file, or memory for tests and fuzzing.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Fills into with up to max bytes; fewer only at the end. Throws IoError.
    virtual std::size_t read(char *into, std::size_t max) = 0;
    // The same from skip bytes past where read() goes on, which stays there.
    virtual std::size_t peek(long long skip, char *into, std::size_t max) = 0;
    // Up to max bytes from offset on, fewer only at the end, wherever read()
    // is; calls may come from several threads at once. Throws IoError.
    virtual std::size_t readAt(long long offset, char *into, std::size_t max) const = 0;
    // The number of bytes the source holds in all.
    virtual long long size() const = 0;
};

// A file open for reading, closed when the object goes away. Failures throw
// IoError with the cause the system gave.
class InputFile : public ByteSource {
public:
    // Opens exactly the path given (no search by letter case).
    explicit InputFile(const std::string &path);
    ~InputFile() override;
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;

    std::size_t read(char *into, std::size_t max) override;
    std::size_t peek(long long skip, char *into, std::size_t max) override;
    // On Windows this moves the file's place: a file read this way is read
    // only this way.
    std::size_t readAt(long long offset, char *into, std::size_t max) const override;
    long long size() const override { return m_size; }
    void seekTo(long long offset);

private:
    std::FILE *m_file = nullptr;
    long long m_size = 0;
};

class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes) : m_bytes(bytes) {}
    std::size_t read(char *into, std::size_t max) override;
    std::size_t peek(long long skip, char *into, std::size_t max) override;
    std::size_t readAt(long long offset, char *into, std::size_t max) const override;
    long long size() const override { return static_cast<long long>(m_bytes.size()); }

private:
    std::string_view m_bytes;
    std::size_t m_at = 0;
};

// Moves a stdio file to the offset; throws IoError.
void seekFile(std::FILE *file, long long offset);

// The file's bytes from offset on (at most count of them).
std::string readBytes(const std::string &path, long long offset, std::size_t count);

} // namespace unitfile
