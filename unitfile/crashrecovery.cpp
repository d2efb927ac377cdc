#include "crashrecovery.h"

#include "atomicfile.h"
#include "errors.h"
#include "fileidentity.h"
#include "filenames.h"
#include "inputfile.h"
#include "outputfile.h"

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include "winfile.h"
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace unitfile {
namespace {

constexpr std::string_view kNoteHeading = "Orbelo: nota per annullare un'aggiunta interrotta";
constexpr std::string_view kNoteEnd = "fine";
// The catalogue's bytes just before an append, kept in the note as a check
// that the file is still the one the append started on.
constexpr long long kTailChecked = 4096;

std::uint64_t fnv1a(std::string_view bytes)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::uint64_t tailHash(const std::string &path, long long size)
{
    const long long from = size > kTailChecked ? size - kTailChecked : 0;
    return fnv1a(readBytes(path, from, static_cast<std::size_t>(size - from)));
}

struct Note {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    long long size = 0;
    long long finalSize = 0;
    std::uint64_t tail = 0;
};

std::string noteText(const Note &n)
{
    std::ostringstream out;
    out << kNoteHeading << "\n"
        << "dispositivo " << n.device << "\n"
        << "file " << n.inode << "\n"
        << "dimensione " << n.size << "\n"
        << "dimensione finale " << n.finalSize << "\n"
        << "controllo " << n.tail << "\n"
        << kNoteEnd << "\n";
    return out.str();
}

// A note cut short by a crash while it was written is no note: the append
// it announced had not begun.
std::optional<Note> parseNote(const std::string &text)
{
    std::istringstream in(text);
    std::string heading;
    std::getline(in, heading);
    if (heading != kNoteHeading)
        return std::nullopt;
    Note n;
    std::string word, end;
    if (!(in >> word) || word != "dispositivo" || !(in >> n.device) || !(in >> word) || word != "file" ||
        !(in >> n.inode) || !(in >> word) || word != "dimensione" || !(in >> n.size) || !(in >> word) ||
        word != "dimensione" || !(in >> word) || word != "finale" || !(in >> n.finalSize) || !(in >> word) ||
        word != "controllo" || !(in >> n.tail) || !(in >> end) || end != kNoteEnd)
        return std::nullopt;
    if (n.size < 0 || n.finalSize < n.size)
        return std::nullopt;
    return n;
}

// Cuts the file back to size and puts the cut on the disk.
void cutBack(const std::string &path, long long size)
{
    OutputFile file(path, OutputFile::Mode::Update);
    file.truncateAt(size);
    file.flushToDisk();
    file.close();
}

void rollBackAppend(const std::string &path)
{
    const std::string notePath = rollbackNoteFor(path);
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(pathFromUtf8(notePath), ec)))
        return;
    std::string text;
    try {
        text = readBytes(notePath, 0, 4096);
    } catch (const IoError &) {
        // Unreadable: removed below like any note that proves nothing.
    }
    const std::optional<Note> note = parseNote(text);
    const std::optional<FileIdentity> now = identityOf(path);
    // The note is acted on only while the catalogue is the file it was
    // written for, in a state the append could have left: anything else was
    // written by someone who did not know of it.
    if (note && now && now->device == note->device && now->inode == note->inode && now->size > note->size &&
        now->size <= note->finalSize && tailHash(path, note->size) == note->tail)
        cutBack(path, note->size);
    fs::remove(pathFromUtf8(notePath), ec);
    if (ec)
        throw IoError(codeFromErrno(ec.value()));
    syncFolderOf(notePath);
}

// Removes the file at path when no writer holds it.
void removeIfAbandoned(const std::string &path)
{
#ifdef _WIN32
    // Opening it shared with nobody fails while its writer has it open; the
    // handle then takes the file with it as it closes.
    HANDLE h = CreateFileW(win::widen(path).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h != INVALID_HANDLE_VALUE)
        CloseHandle(h);
#else
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat held {};
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && stillNamed(fd, path))
        ::unlink(path.c_str());
    ::close(fd);
#endif
}

void removeAbandonedWorkFiles(const std::string &beside)
{
    const fs::path file = pathFromUtf8(beside);
    const std::string name = utf8FromPath(file.filename());
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    std::vector<std::string> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (isWorkFileOf(utf8FromPath(it->path().filename()), name))
            found.push_back(utf8FromPath(it->path()));
    }
    for (const std::string &path : found)
        removeIfAbandoned(path);
}

} // namespace

std::string rollbackNoteFor(const std::string &path)
{
    return path + ".rollback";
}

AppendJournal::AppendJournal(const std::string &path, long long size, long long finalSize)
    : m_note(rollbackNoteFor(path))
{
    const std::optional<FileIdentity> id = identityOf(path);
    if (!id)
        throw IoError(kFileNotFound);
    const Note note{id->device, id->inode, size, finalSize, tailHash(path, size)};
    std::error_code ec;
    fs::remove(pathFromUtf8(m_note), ec);
    try {
        OutputFile out(m_note, OutputFile::Mode::CreateNew);
        out.write(noteText(note));
        out.flushToDisk();
        out.close();
    } catch (const IoError &e) {
        std::error_code ignored;
        fs::remove(pathFromUtf8(m_note), ignored);
        // A catalogue that may be written in a folder that may not: the
        // append still goes ahead, as the program always could.
        if (e.code() == kAccessDenied && !fs::exists(pathFromUtf8(m_note), ignored))
            return;
        throw;
    }
    m_active = true;
    syncFolderOf(m_note);
}

AppendJournal::~AppendJournal() = default;

void AppendJournal::commit()
{
    if (!m_active)
        return;
    std::error_code ec;
    fs::remove(pathFromUtf8(m_note), ec);
    if (ec)
        throw IoError(codeFromErrno(ec.value()));
    m_active = false;
    syncFolderOf(m_note);
}

void AppendJournal::abandon()
{
    if (!m_active)
        return;
    std::error_code ec;
    fs::remove(pathFromUtf8(m_note), ec);
    m_active = false;
}

void recoverAfterCrash(const std::string &path, const std::string &scratch)
{
    rollBackAppend(path);
    removeAbandonedWorkFiles(path);
    removeAbandonedWorkFiles(scratch);
}

} // namespace unitfile
