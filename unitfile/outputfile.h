#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "iobuffer.h"

namespace unitfile {

// A file being written: lines end in CR LF, output is buffered in large
// chunks, and a failure of any write throws IoError. The file is closed (and
// nothing more is written) when the object goes away.
class OutputFile {
public:
    enum class Mode { CreateNew, Update };

    // CreateNew makes a file that must not exist yet; Update opens an
    // existing one for writing in place.
    OutputFile(const std::string &path, Mode mode);
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    void write(std::string_view bytes);

    // Puts everything written on the disk itself, so it survives a crash.
    void flushToDisk();
    // Flushes and closes, reporting a failure of the last writes.
    void close();
    // Closes after a failure, whatever becomes of the unwritten bytes.
    void discard();

    // Moves to the given offset of the file.
    void seekTo(long long offset);
    // Cuts the file at offset, dropping what lies after it.
    void truncateAt(long long offset);

private:
    std::FILE *m_file = nullptr;
    IoBuffer m_buffer;
};

// Writes the first count bytes of the file at path to out.
void copyBytes(const std::string &path, long long count, OutputFile &out);

// Copies the file at from into the empty file at to, giving it the same
// permission bits. The kernel copies the bytes where it can, which on file
// systems that share blocks makes the copy almost free. Throws IoError.
void copyInto(const std::string &from, const std::string &to);

// Makes a file-size limit fail a write (as a full disk does, so that it is
// rolled back) instead of ending the process. Programs call it at start.
void ignoreFileSizeSignal();

// Puts a rename, a new entry or a removal in the folder of the file at path
// on the disk.
void syncFolderOf(const std::string &path);

} // namespace unitfile
