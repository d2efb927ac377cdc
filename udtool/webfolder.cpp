// Publishing a web catalogue: the folder built beside its place, the turn
// runs take, the swap, and what killed runs left.
#include "webfolder.h"

#include "errors.h"
#include "filenames.h"
#include "webpages.h"
#include "websearch.h"

#include "failure.h"
#include "fileidentity.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <random>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include "winfile.h"
#include <windows.h>
#else
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace udtool {
namespace {

// The file that marks a folder as a web catalogue udtool made: only such a
// folder (or an empty one) is ever replaced, and only while it holds nothing
// but what html writes.
constexpr const char *kMarkerFile = ".udtool-html";
constexpr const char *kMarkerText = "Questa cartella è un catalogo web fatto da «udtool html».\n"
                                    "Ogni nuova pubblicazione la sostituisce per intero: non metterci altri file.\n";

constexpr const char *kBesideFailure = "impossibile creare il catalogo web accanto alla cartella";

std::string nameOf(const fs::path &path)
{
    return unitfile::utf8FromPath(path.filename());
}

// What a path names, a link being a link.
fs::file_type typeOf(const fs::path &path)
{
    std::error_code ec;
    return fs::symlink_status(path, ec).type();
}

// The same for an entry of a folder, which mostly knows it already.
fs::file_type typeOf(const fs::directory_entry &entry)
{
    std::error_code ec;
    return entry.symlink_status(ec).type();
}

// The entries of a folder; an error when it cannot be read whole.
std::error_code listed(const fs::path &folder, std::vector<fs::directory_entry> &entries)
{
    entries.clear();
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        entries.push_back(*it);
    return ec;
}

// A path in the pages' folder, as pageFolder and pagePath give it.
std::string inPages(const std::string &path)
{
    std::string out = kPagesFolder;
    out += '/';
    out += path;
    return out;
}

// A folder of pages as pageFolder names it ("000", "001"...).
bool isPageFolder(const std::string &name)
{
    if (name.size() < 3 || name.size() > 7 || name.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int thousand = std::stoi(name);
    return thousand <= std::numeric_limits<int>::max() / 1000 && pageFolder(thousand * 1000) == inPages(name);
}

// A page as pagePath names it, in the folder it puts it in.
bool isPage(const std::string &folder, const std::string &name)
{
    constexpr std::string_view kStart = "unita-", kEnd = ".html";
    if (name.size() <= kStart.size() + kEnd.size() || name.compare(0, kStart.size(), kStart) != 0 ||
        name.compare(name.size() - kEnd.size(), kEnd.size(), kEnd) != 0)
        return false;
    const std::string number = name.substr(kStart.size(), name.size() - kStart.size() - kEnd.size());
    if (number.size() > 10 || number.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const long long k = std::stoll(number);
    return k <= std::numeric_limits<int>::max() && pagePath(static_cast<int>(k)) == inPages(folder + "/" + name);
}

using Visit = std::function<void(const fs::path &)>;

// Goes through a web catalogue's folder, its marker aside: each file and
// folder html writes there, by its exact name and kind, goes to ours (a
// folder after what it holds); anything else goes to foreign, its insides
// unseen. The error is that of a folder that could not be read.
std::error_code walk(const fs::path &folder, const Visit &ours, const Visit &foreign)
{
    std::vector<fs::directory_entry> entries, thousands, files;
    std::error_code failed = listed(folder, entries);
    const auto keep = [&failed](std::error_code ec) {
        if (!failed)
            failed = ec;
    };
    // The pages and the search files lie in folders of a thousand.
    const auto walkThousands = [&](const fs::directory_entry &entry, bool (*isFolder)(const std::string &),
                                   bool (*isFile)(const std::string &, const std::string &)) {
        keep(listed(entry, thousands));
        for (const fs::directory_entry &thousand : thousands) {
            const std::string folderName = nameOf(thousand.path());
            if (typeOf(thousand) != fs::file_type::directory || !isFolder(folderName)) {
                foreign(thousand);
                continue;
            }
            keep(listed(thousand, files));
            for (const fs::directory_entry &file : files) {
                if (typeOf(file) == fs::file_type::regular && isFile(folderName, nameOf(file.path())))
                    ours(file);
                else
                    foreign(file);
            }
            ours(thousand);
        }
        ours(entry);
    };
    for (const fs::directory_entry &entry : entries) {
        const std::string name = nameOf(entry.path());
        const fs::file_type type = typeOf(entry);
        if (name == kMarkerFile && type == fs::file_type::regular)
            continue;
        if ((name == kIndexFile || name == kSearchFile) && type == fs::file_type::regular)
            ours(entry);
        else if (name == kSearchFolder && type == fs::file_type::directory)
            walkThousands(entry, isSearchFolder, isSearchFile);
        else if (name == kPagesFolder && type == fs::file_type::directory)
            walkThousands(entry, isPageFolder, isPage);
        else
            foreign(entry);
    }
    return failed;
}

// Removes a web catalogue's folder, the marker last, so that a run killed
// meanwhile leaves a folder that is empty or still marked. What html does
// not write stays, and the folder with it. False when anything is left.
bool removeOurs(const fs::path &folder)
{
    bool whole = true;
    const Visit remove = [&whole](const fs::path &path) {
        std::error_code ec;
        if (!fs::remove(path, ec))
            whole = false;
    };
    const Visit leave = [&whole](const fs::path &) { whole = false; };
    if (walk(folder, remove, leave) || !whole)
        return false;
    std::error_code ec;
    fs::remove(folder / kMarkerFile, ec);
    return fs::remove(folder, ec);
}

// Whether path lies inside folder; both are real paths.
bool isInside(const fs::path &path, const fs::path &folder)
{
    auto p = path.begin();
    for (const fs::path &part : folder) {
        if (part.empty())
            continue; // the empty last part of a path that ends in a separator
        if (p == path.end() || *p != part)
            return false;
        ++p;
    }
    return p != path.end();
}

// A web catalogue being built beside the folder it will replace; it is
// removed unless it is put in place.
class Building : public WebFolderWriter {
public:
    Building(const fs::path &target, const std::string &shownName) : m_shownName(shownName)
    {
        // A hidden name beside the target, unlikely to be in use.
        std::random_device random;
        for (int attempt = 0;; ++attempt) {
            char suffix[24];
            std::snprintf(suffix, sizeof suffix, ".udtool-%08x", static_cast<unsigned>(random()));
            fs::path name(".");
            name += target.filename();
            name += suffix;
            const fs::path path = target.parent_path() / name;
            std::error_code ec;
            if (fs::create_directory(path, ec)) {
                m_path = path;
                return;
            }
            if (ec || attempt == 100)
                fail(ec ? ec.value() : EEXIST, kBesideFailure);
        }
    }
    ~Building() override
    {
        if (!m_path.empty())
            removeOurs(m_path);
    }
    Building(const Building &) = delete;
    Building &operator=(const Building &) = delete;

    const fs::path &path() const { return m_path; }
    void release() { m_path.clear(); }

    [[noreturn]] void fail(int err, const char *doing = nullptr) const
    {
        throw FileFailure(m_shownName, unitfile::codeFromErrno(err ? err : EIO),
                          doing ? doing : "catalogo web non scritto, la cartella resta com'era");
    }

    void makeFolder(const std::string &name) override
    {
        std::error_code ec;
        fs::create_directory(m_path / name, ec);
        if (ec)
            fail(ec.value());
    }

    void write(const std::string &name, const std::string &text) override
    {
        errno = 0;
#ifdef _WIN32
        std::FILE *file = ::_wfopen((m_path / name).c_str(), L"wb");
#else
        std::FILE *file = std::fopen((m_path / name).c_str(), "wb");
#endif
        if (!file)
            fail(errno);
        // One write for the whole page.
        std::setvbuf(file, nullptr, _IONBF, 0);
        const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
        const int writeError = errno;
        const bool closed = std::fclose(file) == 0;
        if (!written)
            fail(writeError);
        if (!closed)
            fail(errno);
    }

private:
    fs::path m_path;
    std::string m_shownName;
};

// Runs on one folder take turns: each holds a lock on a small file beside
// it, which the system lets go when the holder ends, however it ends. A run
// that finds it held refuses at once rather than wait.
class Turn {
public:
    Turn(const fs::path &target, const std::string &shownName)
    {
        fs::path name(".");
        name += target.filename();
        name += ".udtool-lock";
        m_path = target.parent_path() / name;
        const std::string busy = shownName + ": un'altra esecuzione di udtool html sta scrivendo questa cartella: "
                                             "nulla è stato scritto (riprovare quando avrà finito)";
#ifdef _WIN32
        // Opened by one at a time, and gone with its last handle.
        const HANDLE file = ::CreateFileW(m_path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                                          OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_SHARING_VIOLATION)
                throw std::runtime_error(busy);
            throw FileFailure(shownName, unitfile::win::codeFromError(error), kBesideFailure);
        }
        m_file = file;
#else
        for (int attempt = 0;; ++attempt) {
            const int fd = ::open(m_path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd < 0)
                throw FileFailure(shownName, unitfile::codeFromErrno(errno), kBesideFailure);
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                const int err = errno;
                ::close(fd);
                if (err == EWOULDBLOCK)
                    throw std::runtime_error(busy);
                throw FileFailure(shownName, unitfile::codeFromErrno(err), kBesideFailure);
            }
            // The holder before removes the file as it ends: a lock taken on
            // a file no longer under the name holds nothing.
            if (unitfile::stillNamed(fd, m_path.string())) {
                m_fd = fd;
                return;
            }
            ::close(fd);
            if (attempt == 100)
                throw FileFailure(shownName, unitfile::codeFromErrno(EAGAIN), kBesideFailure);
        }
#endif
    }
    ~Turn()
    {
#ifdef _WIN32
        ::CloseHandle(m_file);
#else
        // Removed while still held, so that no run locks it after this one.
        ::unlink(m_path.c_str());
        ::close(m_fd);
#endif
    }
    Turn(const Turn &) = delete;
    Turn &operator=(const Turn &) = delete;

private:
    fs::path m_path;
#ifdef _WIN32
    HANDLE m_file;
#else
    int m_fd = -1;
#endif
};

// A name Building gives, or swapIn after it: "." + the target's name +
// ".udtool-" + 8 hex digits, and maybe ".vecchia".
bool isBuildingName(std::string name, const fs::path &target)
{
    // Appended piece by piece: GCC 12 at -O2 takes "." + name + "..." for an
    // overlapping copy (-Wrestrict, bug 105329).
    std::string start = ".";
    start += nameOf(target);
    start += ".udtool-";
    constexpr std::string_view kOld = ".vecchia";
    if (name.size() == start.size() + 8 + kOld.size() &&
        name.compare(name.size() - kOld.size(), kOld.size(), kOld) == 0)
        name.resize(name.size() - kOld.size());
    return name.size() == start.size() + 8 && name.compare(0, start.size(), start) == 0 &&
           name.find_first_not_of("0123456789abcdef", start.size()) == std::string::npos;
}

// Removes what killed runs on target left beside it: folders named as
// Building names them, empty or marked. Only while the turn is held are
// they surely dead runs', and not a live run's.
void removeLeftovers(const fs::path &target, const fs::path &catalogue)
{
    std::vector<fs::directory_entry> beside;
    if (listed(target.parent_path(), beside))
        return;
    for (const fs::directory_entry &entry : beside) {
        const fs::path &path = entry.path();
        if (!isBuildingName(nameOf(path), target) || typeOf(entry) != fs::file_type::directory ||
            isInside(catalogue, path))
            continue;
        std::error_code ec;
        if (fs::is_empty(path, ec) || typeOf(path / kMarkerFile) == fs::file_type::regular)
            removeOurs(path);
    }
}

// Puts the new catalogue in the target's place at one stroke where the
// system can swap two names, and otherwise in two renames; the old one then
// goes. Returns false when the old one could not be removed whole.
bool swapIn(Building &built, const fs::path &target, bool exists, const std::string &shownName)
{
    const fs::path fresh = built.path();
    std::error_code ec;
    if (!exists) {
        fs::rename(fresh, target, ec);
        if (ec)
            built.fail(ec.value());
        built.release();
        return true;
    }
    fs::path old;
#ifdef __linux__
    if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
        old = fresh; // the name the new catalogue was built under now holds the old one
    } else if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        built.fail(errno);
    }
#endif
    if (old.empty()) {
        old = fresh;
        old += ".vecchia";
        fs::rename(target, old, ec);
        if (ec)
            built.fail(ec.value());
        fs::rename(fresh, target, ec);
        if (ec) {
            std::error_code ignored;
            fs::rename(old, target, ignored);
            built.fail(ec.value());
        }
    }
    built.release();
    if (!removeOurs(old)) {
        std::fprintf(stderr, "udtool: %s: attenzione: la copia precedente in %s non si è potuta togliere del tutto\n",
                     shownName.c_str(), unitfile::utf8FromPath(old).c_str());
        return false;
    }
    return true;
}

// The folder to publish into, as a whole path; a link is followed.
fs::path targetOf(const std::string &folder)
{
    std::error_code ec;
    fs::path target = fs::absolute(unitfile::pathFromUtf8(folder), ec).lexically_normal();
    if (!target.has_filename())
        target = target.parent_path();
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        const fs::path resolved = fs::canonical(target, ec);
        if (ec)
            throw FileFailure(folder, unitfile::codeFromErrno(ec.value()), "il collegamento non porta a una cartella");
        target = resolved;
    }
    return target;
}

// Refuses, saying why, to replace what exists at target unless it is an
// empty folder or a web catalogue of html's own that does not hold the
// catalogue being published.
void checkReplaceable(const fs::path &target, const std::string &folder, const std::string &catalogue,
                      const fs::path &catalogueFile)
{
    std::error_code ec;
    const fs::file_status status = fs::status(target, ec);
    if (!fs::exists(status))
        return;
    if (!fs::is_directory(status))
        throw std::runtime_error(folder + ": c'è già un file con questo nome, non una cartella");
    if (const fs::path real = fs::canonical(target, ec); !ec && isInside(catalogueFile, real))
        throw std::runtime_error(folder + ": il catalogo «" + catalogue +
                                 "» è dentro questa cartella, che ogni pubblicazione sostituisce per intero: "
                                 "nulla è stato scritto (scegliere una cartella che non contenga il catalogo)");
    const bool marked = typeOf(target / kMarkerFile) == fs::file_type::regular;
    if (!marked && !fs::is_empty(target, ec))
        throw std::runtime_error(folder + ": la cartella non è vuota e non è un catalogo web fatto da udtool html: "
                                          "nulla è stato scritto (scegliere una cartella nuova o vuota)");
    fs::path foreign;
    const std::error_code unread = walk(
        target, [](const fs::path &) {},
        [&](const fs::path &path) {
            if (foreign.empty())
                foreign = path;
        });
    // Named from the folder with slashes on every system, as the pages link to each other.
    const std::u8string inside = foreign.lexically_relative(target).generic_u8string();
    if (!foreign.empty())
        throw std::runtime_error(folder + ": la cartella contiene «" + std::string(inside.begin(), inside.end()) +
                                 "», che udtool html non ha scritto e che una nuova pubblicazione cancellerebbe: "
                                 "nulla è stato scritto (spostarlo altrove o scegliere un'altra cartella)");
    if (unread)
        throw FileFailure(folder, unitfile::codeFromErrno(unread.value()),
                          "impossibile leggere la cartella, nulla è stato scritto");
}

} // namespace

void publishWebFolder(const std::string &catalogue, const std::string &folder,
                      const std::function<void(WebFolderWriter &)> &fill)
{
    const fs::path target = targetOf(folder);
    std::error_code ec;
    fs::path catalogueFile = unitfile::pathFromUtf8(unitfile::resolveFileName(catalogue));
    if (fs::path real = fs::canonical(catalogueFile, ec); !ec)
        catalogueFile = real;
    if (!fs::exists(fs::symlink_status(target, ec))) {
        fs::create_directories(target.parent_path(), ec);
        if (ec)
            throw FileFailure(folder, unitfile::codeFromErrno(ec.value()), "impossibile creare la cartella");
    }

    // What is found is only sure while no other run on the folder can change it.
    const Turn turn(target, folder);
    checkReplaceable(target, folder, catalogue, catalogueFile);
    const bool exists = fs::exists(fs::status(target, ec));
    removeLeftovers(target, catalogueFile);

    Building built(target, folder);
    built.write(kMarkerFile, kMarkerText);
    fill(built);

    // The new catalogue keeps the permission bits of the folder it replaces.
    if (exists)
        fs::permissions(built.path(), fs::status(target, ec).permissions(), ec);
    swapIn(built, target, exists, folder);
}

} // namespace udtool
