#include "recordwriter.h"

#include "atomicfile.h"
#include "errors.h"
#include "cataloguelock.h"
#include "crashrecovery.h"
#include "filenames.h"
#include "inputfile.h"
#include "linereader.h"
#include "outputfile.h"
#include "recordreader.h"
#include "unitformat.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

namespace fs = std::filesystem;

namespace unitfile {
namespace {

const std::string &terminatorOf(const Unit &unit)
{
    static const std::string plain(1, kTerminator);
    return unit.terminator.empty() ? plain : unit.terminator;
}

void checkUnit(const Unit &unit)
{
    if (unit.fields.size() != static_cast<std::size_t>(kFieldCount))
        throw std::invalid_argument("a record has 43 fields");
    const auto oneLine = [](const std::string &s) { return s.find('\r') == std::string::npos; };
    const std::string &terminator = terminatorOf(unit);
    if (!isTerminator(terminator) || !oneLine(terminator) || !isMarker(unit.marker) || !oneLine(unit.marker))
        throw std::invalid_argument("a record opens with a marker line and ends with a terminator line");
    for (std::size_t i = 0; i < unit.fields.size(); ++i) {
        if (!oneLine(unit.fields[i]))
            throw SaveRefused(SaveRefused::Reason::LineEndInValue, static_cast<int>(i) + 1);
    }
    for (const std::string &line : unit.narrative) {
        if (!oneLine(line))
            throw SaveRefused(SaveRefused::Reason::LineEndInValue, kFieldCount + 1);
    }
}

// The record's lines after its marker: fields, then the narrative lines
// (blank ones left out unless the form keeps them).
template <typename Emit>
void emitBody(const Unit &unit, const RecordForm &form, Emit &&emit)
{
    for (const std::string &value : unit.fields)
        emit(value);
    for (const std::string &line : unit.narrative) {
        if (form.keepBlankNarrativeLines || !isBlank(line))
            emit(line);
    }
}

void addRecord(std::string &bytes, const Unit &unit, const RecordForm &form)
{
    const auto emit = [&bytes](std::string_view line) {
        bytes.append(line);
        bytes.append("\r\n");
    };
    emit(unit.marker);
    emitBody(unit, form, emit);
    emit(terminatorOf(unit));
}

long long fileSize(const std::string &path)
{
    std::error_code ec;
    const auto size = fs::file_size(pathFromUtf8(path), ec);
    if (ec)
        throw IoError(codeFromErrno(ec.value()));
    return static_cast<long long>(size);
}

// Where the first Ctrl-Z of the file lies before offset limit, or -1.
long long firstCtrlZBefore(const std::string &path, long long limit)
{
    InputFile in(path);
    IoBuffer buffer(LineReader::kDefaultChunk);
    for (long long offset = 0; offset < limit;) {
        const std::size_t want = static_cast<std::size_t>(std::min<long long>(limit - offset, buffer.size()));
        const std::size_t n = in.read(buffer.data(), want);
        if (n == 0)
            break;
        if (const void *hit = std::memchr(buffer.data(), kCtrlZ, n))
            return offset + (static_cast<const char *>(hit) - buffer.data());
        offset += static_cast<long long>(n);
    }
    return -1;
}

// A copy of the new content under the scratch name, put in place whole.
void writeScratchCopy(const std::string &content, const std::string &scratch)
{
    try {
        WorkFile fresh(scratch);
        copyInto(content, fresh.path());
        fresh.replace(scratch);
    } catch (const IoError &e) {
        throw IoError(e.code(), scratch);
    }
}

// Appends the records at one stroke: one write and one flush, so that a
// failure part-way leaves none of them.
void append(const std::string &path, const std::string &records)
{
    OutputFile out(path, OutputFile::Mode::Update);
    const long long size = fileSize(path);
    const long long windowStart = size > static_cast<long long>(kCtrlZWindow) ? size - kCtrlZWindow : 0;
    // Two bytes more in front: whether the kept content ends its last line
    // may be decided just before the window.
    const long long readFrom = std::max(0LL, windowStart - 2);
    const std::string tail = readBytes(path, readFrom, static_cast<std::size_t>(size - readFrom));
    long long cut = size;
    if (const auto z = tail.find(kCtrlZ, static_cast<std::size_t>(windowStart - readFrom)); z != std::string::npos)
        cut = readFrom + static_cast<long long>(z);
    if (firstCtrlZBefore(path, windowStart) >= 0)
        throw SaveRefused(SaveRefused::Reason::HiddenByCtrlZ);

    // A last line without a line end would swallow the marker.
    const std::string_view before(tail.data(), static_cast<std::size_t>(cut - readFrom));
    const bool lineEnded = endsLine(before);
    const auto write = [&](OutputFile &file) {
        if (!lineEnded)
            file.write("\r\n");
        file.write(records);
    };

    if (cut < size) {
        // Dropping the Ctrl-Z and what follows it rewrites the file's end:
        // done as a whole, so that a failure leaves the old file.
        out.discard();
        replaceAtomically(path, [&](OutputFile &fresh) {
            copyBytes(path, cut, fresh);
            write(fresh);
        });
        return;
    }
    const long long added = (lineEnded ? 0 : 2) + static_cast<long long>(records.size());
    // Written into the catalogue itself: a crash part-way is undone by the
    // next writer, from the note.
    AppendJournal journal(path, size, size + added);
    const auto cutBack = [&] {
        std::error_code ec;
        fs::resize_file(pathFromUtf8(path), static_cast<std::uintmax_t>(size), ec);
        return !ec;
    };
    try {
        out.seekTo(size);
        write(out);
        out.flushToDisk();
        out.close();
    } catch (...) {
        out.discard();
        if (cutBack())
            journal.abandon();
        throw;
    }
    try {
        journal.commit();
    } catch (...) {
        // Left in place, the note would undo a save reported as done.
        cutBack();
        throw;
    }
}

WriteOutcome replace(int k, const std::string &path, const std::string &scratch, const Unit &unit,
                     const RecordForm &form)
{
    WriteOutcome outcome;
    LineReader in(path);
    bool replaced = false;
    const auto write = [&](OutputFile &out) {
        // Lines outside the record pass through in whole runs.
        struct Lines : ByteSink {
            OutputFile &file;
            explicit Lines(OutputFile &f) : file(f) {}
            void put(std::string_view bytes) override { file.write(bytes); }
            void line(std::string_view text)
            {
                put(text);
                put("\r\n");
            }
        } lines(out);

        in.setEcho(&lines);
        for (int counter = -1; in.skipToMarker();) {
            if (++counter != k) {
                lines.line(in.markerLine());
                continue;
            }
            replaced = true;
            in.setEcho(nullptr);
            lines.line(unit.marker);
            // The old record's lines are dropped up to its terminator. A
            // damaged record may run into the next one: that record's marker
            // ends the old one there, so that no other unit is lost with it.
            std::optional<std::string> nextMarker;
            for (int p = 1; p <= kFieldCount && !nextMarker; ++p) {
                const std::string_view old = in.readLine();
                if (isMarker(old))
                    nextMarker = std::string(old);
            }
            emitBody(unit, form, [&lines](std::string_view line) { lines.line(line); });
            bool terminated = false;
            while (!nextMarker && !in.atEnd()) {
                const std::string_view old = in.readLine();
                if (isTerminator(old)) {
                    lines.line(old); // as it was read, spaces and all
                    terminated = true;
                    break;
                }
                if (isMarker(old))
                    nextMarker = std::string(old);
            }
            if (!terminated) {
                outcome.oldRecordIncomplete = true;
                lines.line(terminatorOf(unit));
            }
            if (nextMarker) {
                ++counter;
                lines.line(*nextMarker);
            }
            in.setEcho(&lines);
        }
        if (!replaced)
            throw SaveRefused(SaveRefused::Reason::RecordNotInFile);
    };
    // temp.tmp holds the new content before the catalogue does: the
    // catalogue changes only in the last step, which cannot half-succeed.
    replaceAtomically(path, write, [&scratch](const std::string &fresh) { writeScratchCopy(fresh, scratch); });
    return outcome;
}

bool sameLines(const Unit &a, const Unit &b)
{
    return a.marker == b.marker && a.fields == b.fields && a.narrative == b.narrative && a.terminator == b.terminator;
}

// A file the owner may not write is refused as on the catalogue's home
// platform, where the read-only attribute stops every user.
// named, when given, is the file the failure is said to concern.
void refuseReadOnly(const std::string &path, const std::string &named = {})
{
    std::error_code ec;
    const fs::file_status status = fs::status(pathFromUtf8(path), ec);
    if (!ec && fs::exists(status) && (status.permissions() & fs::perms::owner_write) == fs::perms::none)
        throw IoError(kAccessDenied, named);
}

} // namespace

SaveRefused::SaveRefused(Reason reason, int position)
    : Error([reason] {
          switch (reason) {
          case Reason::RecordNotInFile:
              return "record not in file";
          case Reason::RecordChanged:
              return "record changed since it was loaded";
          case Reason::HiddenByCtrlZ:
              return "record would be hidden by Ctrl-Z";
          case Reason::LineEndInValue:
              return "value holds a line end";
          case Reason::Busy:
              return "catalogue busy";
          }
          return "";
      }()),
      m_reason(reason), m_position(position)
{}

namespace {

// A catalogue that is a link is written through to the file it names.
std::string pathToWrite(const std::string &given)
{
    std::error_code ec;
    const fs::path target = fs::canonical(pathFromUtf8(given), ec);
    return ec ? given : utf8FromPath(target);
}

// The scratch copy lies beside the name given (in the current directory for
// the bare name the program uses).
std::string scratchFor(const std::string &given)
{
    const fs::path folder = pathFromUtf8(given).parent_path();
    return folder.empty() ? resolveFileName(kScratchFileName) : utf8FromPath(folder / kScratchFileName);
}

} // namespace

WriteOutcome writeRecord(int k, const std::string &fileName, const Unit &unit, const RecordForm &form,
                         const Unit *loaded)
{
    checkUnit(unit);
    const std::string given = resolveFileName(fileName);
    const std::string path = pathToWrite(given);
    const std::string scratch = scratchFor(given);

    refuseReadOnly(path);
    if (k != -1)
        refuseReadOnly(scratch, scratch);
    const CatalogueLock lock(path);
    recoverAfterCrash(path, scratch);
    if (k == -1) {
        std::string record;
        addRecord(record, unit, form);
        append(path, record);
        return {};
    }
    if (loaded) {
        const RecordRead now = readRecord(path, k);
        if (now.status == RecordRead::Status::NotFound)
            throw SaveRefused(SaveRefused::Reason::RecordNotInFile);
        if (now.error)
            throw *now.error;
        if (!sameLines(now.unit, *loaded))
            throw SaveRefused(SaveRefused::Reason::RecordChanged);
    }
    return replace(k, path, scratch, unit, form);
}

void recoverIfAbandoned(const std::string &fileName)
{
    try {
        const std::string given = resolveFileName(fileName);
        const std::string path = pathToWrite(given);
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(pathFromUtf8(rollbackNoteFor(path)), ec)))
            return;
        const CatalogueLock lock(path, std::chrono::milliseconds(0));
        recoverAfterCrash(path, scratchFor(given));
    } catch (const Error &) {
        // Busy (its writer may still be at work) or not ours to write: the
        // next writer sees to it.
    }
}

std::size_t appendRecords(const std::string &fileName, const std::function<bool(Unit &)> &next, const RecordForm &form)
{
    RecordBatch records(form);
    for (Unit unit; next(unit);)
        records.add(unit);
    return appendRecords(fileName, records);
}

std::string RecordBatch::bytes() const
{
    return m_bytes;
}

void RecordBatch::add(const Unit &unit)
{
    checkUnit(unit);
    addRecord(m_bytes, unit, m_form);
    ++m_count;
}

std::size_t appendRecords(const std::string &fileName, const RecordBatch &records)
{
    // Every unit was taken and checked before the lock: writers wait for
    // the write alone.
    if (records.m_count == 0)
        return 0;
    const std::string given = resolveFileName(fileName);
    const std::string path = pathToWrite(given);
    refuseReadOnly(path);
    const CatalogueLock lock(path);
    recoverAfterCrash(path, scratchFor(given));
    append(path, records.m_bytes);
    return records.m_count;
}

} // namespace unitfile
