#include "catalogue.h"

#include "crashrecovery.h"
#include "filenames.h"
#include "inputfile.h"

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

void Catalogue::readTitlesAhead()
{
    TitlesRead read;
    read.path = filePath();
    try {
        m_ahead = std::async(std::launch::async, [read = std::move(read)]() mutable {
            try {
                read.identity = identityOf(read.path);
                auto index = std::make_shared<TitleIndex>();
                index->read(InputFile(read.path));
                read.index = std::move(index);
            } catch (...) {
                // The listing reads the file again, and reports what fails then.
            }
            return std::move(read);
        });
    } catch (const std::system_error &) {
        // No thread to be had: the listing reads the file itself.
    }
}

void Catalogue::listTitles()
{
    const std::string path = filePath();
    recoverIfAbandoned(path);
    // Taken first: a save by another copy while the list is read makes it out of date.
    const std::optional<FileIdentity> identity = identityOf(path);
    std::shared_ptr<TitleIndex> index;
    if (m_ahead.valid()) {
        TitlesRead ahead = m_ahead.get();
        if (ahead.index && ahead.path == path && identity && ahead.identity == identity)
            index = std::move(ahead.index);
    }
    m_before = std::move(m_index);
    // Noted before the read: a list cut short by a failure is read again
    // once the file changes, not at every look.
    m_listed = identity;
    if (index) {
        m_index = std::move(index);
        return;
    }
    index = std::make_shared<TitleIndex>();
    m_index = index;
    const InputFile file(path);
    index->read(file);
}

std::shared_ptr<const std::vector<std::string_view>> Catalogue::titles() const
{
    return {m_index, &m_index->titles()};
}

int Catalogue::followed(int k) const
{
    return followEntry(k, m_before->titles(), m_index->titles());
}

bool Catalogue::changed() const
{
    return m_listed && identityOf(filePath()) != m_listed;
}

RecordRead Catalogue::readUnit(int k) const
{
    const std::string path = filePath();
    const std::vector<long long> &starts = m_index->recordStarts();
    if (m_listed && k >= 0 && k < static_cast<int>(starts.size())) {
        if (std::optional<RecordRead> read = readRecordAt(path, *m_listed, starts[static_cast<std::size_t>(k)]))
            return std::move(*read);
    }
    return readRecord(path, k);
}

WriteOutcome Catalogue::save(int k, const Unit &unit, const Unit *loaded) const
{
    return writeRecord(k, filePath(), unit, {}, k == -1 ? nullptr : loaded);
}

} // namespace unitfile
