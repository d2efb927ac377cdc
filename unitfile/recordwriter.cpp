#include "recordwriter.h"

#include "errors.h"
#include "filenames.h"
#include "inputfile.h"
#include "linereader.h"
#include "outputfile.h"
#include "unitformat.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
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
    for (int p = 1; p <= kFieldCount; ++p) {
        if (!oneLine(unit.field(p)))
            throw SaveRefused(SaveRefused::Reason::LineEndInValue, p);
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

std::string recordBytes(const Unit &unit, const RecordForm &form)
{
    std::string bytes;
    const auto emit = [&bytes](std::string_view line) {
        bytes.append(line);
        bytes.append("\r\n");
    };
    emit(unit.marker);
    emitBody(unit, form, emit);
    emit(terminatorOf(unit));
    return bytes;
}

long long fileSize(const std::string &path)
{
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec)
        throw IoError(codeFromErrno(ec.value()));
    return static_cast<long long>(size);
}

// Where the first Ctrl-Z of the file lies before offset limit, or -1.
long long firstCtrlZBefore(const std::string &path, long long limit)
{
    InputFile in(path);
    std::vector<char> buffer(LineReader::kDefaultChunk);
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

// A name for the new content beside the file, unlikely to be in use.
std::string siblingName(const std::string &path)
{
    std::random_device device;
    const unsigned value = device();
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%08x", value);
    return path + suffix + ".new";
}

// Puts new content in place of the file at one stroke: written beside it,
// flushed to the disk, given the file's permissions and renamed over it.
template <typename Write>
void replaceAtomically(const std::string &path, Write &&write)
{
    const std::string fresh = siblingName(path);
    try {
        OutputFile out(fresh, OutputFile::Mode::Create);
        write(out);
        out.flushToDisk();
        out.close();
        std::error_code ec;
        fs::permissions(fresh, fs::status(path).permissions(), ec);
        fs::rename(fresh, path, ec);
        if (ec)
            throw IoError(codeFromErrno(ec.value()));
        syncDirectory(fs::path(path).has_parent_path() ? fs::path(path).parent_path().string() : ".");
    } catch (...) {
        std::error_code ignored;
        fs::remove(fresh, ignored);
        throw;
    }
}

WriteOutcome append(const std::string &path, const Unit &unit, const RecordForm &form)
{
    OutputFile out(path, OutputFile::Mode::Update); // the file must exist
    const long long size = fileSize(path);
    const long long windowStart = size > static_cast<long long>(kCtrlZWindow) ? size - kCtrlZWindow : 0;
    const std::string window = readBytes(path, windowStart, static_cast<std::size_t>(size - windowStart));
    long long cut = size;
    if (const auto z = window.find(kCtrlZ); z != std::string::npos)
        cut = windowStart + static_cast<long long>(z);
    if (firstCtrlZBefore(path, windowStart) >= 0)
        throw SaveRefused(SaveRefused::Reason::HiddenByCtrlZ);

    // A last line without a line end would swallow the marker.
    const std::string_view before(window.data(), static_cast<std::size_t>(cut - windowStart));
    const bool endsLine = before.empty() ? cut == 0
                                         : before.back() == '\r' ||
                                               (before.size() >= 2 && before.substr(before.size() - 2) == "\r\n");
    std::string bytes = endsLine ? std::string() : std::string("\r\n");
    bytes += recordBytes(unit, form);

    if (cut < size) {
        // Dropping the Ctrl-Z and what follows it rewrites the file's end:
        // done as a whole, so that a failure leaves the old file.
        out.discard();
        replaceAtomically(path, [&](OutputFile &fresh) {
            copyBytes(path, cut, fresh);
            fresh.write(bytes);
        });
        return {};
    }
    try {
        out.seekTo(size);
        out.write(bytes);
        out.flushToDisk();
        out.close();
    } catch (...) {
        out.discard();
        std::error_code ignored;
        fs::resize_file(path, static_cast<std::uintmax_t>(size), ignored);
        throw;
    }
    return {};
}

WriteOutcome replace(int k, const std::string &path, const Unit &unit, const RecordForm &form)
{
    WriteOutcome outcome;
    LineReader in(path);
    bool replaced = false;
    replaceAtomically(path, [&](OutputFile &out) {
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
    });

    // The scratch copy lies beside the catalogue (in the current directory
    // for the bare name the program uses) and holds the new content too;
    // the system copies it without passing it through the program.
    const fs::path folder = fs::path(path).parent_path();
    const std::string scratch = folder.empty() ? resolveFileName(kScratchFileName)
                                               : (folder / kScratchFileName).string();
    std::error_code ec;
    fs::copy_file(path, scratch, fs::copy_options::overwrite_existing, ec);
    if (ec)
        throw IoError(codeFromErrno(ec.value()));
    return outcome;
}

} // namespace

SaveRefused::SaveRefused(Reason reason, int position)
    : Error(reason == Reason::RecordNotInFile ? "record not in file"
                         : reason == Reason::HiddenByCtrlZ ? "record would be hidden by Ctrl-Z"
                                                           : "value holds a line end"),
      m_reason(reason), m_position(position)
{
}

WriteOutcome writeRecord(int k, const std::string &fileName, const Unit &unit, const RecordForm &form)
{
    checkUnit(unit);
    const std::string path = resolveFileName(fileName);
    return k == -1 ? append(path, unit, form) : replace(k, path, unit, form);
}

} // namespace unitfile
