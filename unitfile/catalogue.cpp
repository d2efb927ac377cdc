#include "catalogue.h"

#include "crashrecovery.h"
#include "filenames.h"
#include "linereader.h"
#include "titleindex.h"

#include <algorithm>
#include <cstring>

namespace unitfile {

Catalogue::Catalogue(std::string folder) : m_folder(std::move(folder))
{}

std::string Catalogue::pathOf(const std::string &name) const
{
    // The current folder's files keep their bare names, as messages show them.
    if (m_folder.empty() || m_folder == ".")
        return resolveFileName(name);
    return resolveFileName(utf8FromPath(pathFromUtf8(m_folder) / pathFromUtf8(name)));
}

void Catalogue::Titles::add(std::string_view title)
{
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    if (title.size() > room) {
        room = std::max(kBlock, title.size());
        blocks.push_back(std::make_unique_for_overwrite<char[]>(room));
        next = blocks.back().get();
    }
    if (!title.empty())
        std::memcpy(next, title.data(), title.size());
    views.emplace_back(next, title.size());
    next += title.size();
    room -= title.size();
}

namespace {
// A unit takes about a kilobyte: room for the titles of most catalogues at
// the first go.
std::size_t likelyTitles(const FileIdentity &file)
{
    return static_cast<std::size_t>(file.size / 1024);
}
} // namespace

std::size_t Catalogue::likelyTitleCount() const
{
    const std::optional<FileIdentity> identity = identityOf(filePath());
    return identity ? likelyTitles(*identity) : 0;
}

void Catalogue::listTitles(const std::function<void(std::string_view title)> &visit)
{
    const std::string path = filePath();
    recoverIfAbandoned(path);
    // Taken first: a save by another copy while the list is read makes it out of date.
    const std::optional<FileIdentity> identity = identityOf(path);
    m_before = std::move(m_titles);
    m_titles = {};
    m_recordStarts.clear();
    // Noted before the read: a list cut short by a failure is read again
    // once the file changes, not at every look.
    m_listed = identity;
    if (identity) {
        const std::size_t likely = likelyTitles(*identity);
        m_titles.views.reserve(likely);
        m_recordStarts.reserve(likely);
    }
    const auto keep = [this, &visit](std::string_view title) {
        m_titles.add(title);
        visit(title);
    };
    LineReader reader(path);
    readTitles(reader, keep, m_recordStarts);
}

int Catalogue::followed(int k) const
{
    return followEntry(k, m_before.views, m_titles.views);
}

bool Catalogue::changed() const
{
    return m_listed && identityOf(filePath()) != m_listed;
}

RecordRead Catalogue::readUnit(int k) const
{
    const std::string path = filePath();
    if (m_listed && k >= 0 && k < static_cast<int>(m_recordStarts.size())) {
        if (std::optional<RecordRead> read = readRecordAt(path, *m_listed, m_recordStarts[static_cast<std::size_t>(k)]))
            return std::move(*read);
    }
    return readRecord(path, k);
}

WriteOutcome Catalogue::save(int k, const Unit &unit, const Unit *loaded) const
{
    return writeRecord(k, filePath(), unit, {}, k == -1 ? nullptr : loaded);
}

} // namespace unitfile
