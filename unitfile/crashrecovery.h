#pragma once

#include <string>

// What a writer killed part-way (kill -9, a crash, a power cut) leaves
// behind, and how the next one puts it right. A replace never touches the
// catalogue before its last step, a rename, so it can only leave its new
// files; an append writes into the catalogue itself, so it first leaves a
// rollback note beside it, with which the next writer cuts off a part-way
// append.
namespace unitfile {

// The note a running append leaves beside the catalogue: the catalogue's
// size and identity before the append, on the disk before the first byte is
// appended. commit() removes it once the records are on the disk.
class AppendJournal {
public:
    // Writes the note for an append that takes the file at path (held under
    // CatalogueLock) from size bytes to finalSize. Throws IoError. Where the
    // folder lets nobody add files, the append goes ahead without a note.
    AppendJournal(const std::string &path, long long size, long long finalSize);
    ~AppendJournal();
    AppendJournal(const AppendJournal &) = delete;
    AppendJournal &operator=(const AppendJournal &) = delete;

    // The append is whole on the disk: the note goes. Throws IoError when it
    // cannot be removed (the append would then be undone by the next writer).
    void commit();
    // The append failed and the file was cut back to its old size by its
    // writer: the note goes too. It stays when that cut failed, for the next
    // writer.
    void abandon();

private:
    std::string m_note;
    bool m_active = false;
};

// The name of the note beside the catalogue file at path.
std::string rollbackNoteFor(const std::string &path);

// Puts right what a writer killed part-way left for the catalogue at path
// (its real path, links followed) and its scratch file: an append is cut
// back to where it started, and new files that no running writer holds are
// removed (only files of this library's own naming). Called with the
// catalogue locked. Throws IoError when the catalogue cannot be cut back; it
// is then left as it is.
void recoverAfterCrash(const std::string &path, const std::string &scratch);

// The same for a reader, which runs it only when no writer holds the lock
// (a writer that does is still at work) and the file may be written; it
// never waits and never fails. fileName is found as the reader finds it.
void recoverIfAbandoned(const std::string &fileName);

} // namespace unitfile
