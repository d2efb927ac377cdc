#pragma once

#include "fileidentity.h"
#include "recordreader.h"
#include "recordwriter.h"
#include "titleindex.h"
#include "unit.h"

#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace unitfile {

// The catalogue a program shows: invio.dat in its folder, the titles as last
// listed together with where each record starts and the file's identity
// then. Reading a unit, saving one and noticing another copy's save all go
// through it, so that the rules for a file that changes under the program
// live in one place.
class Catalogue {
public:
    // The catalogue of that folder ("." for the current one).
    explicit Catalogue(std::string folder = ".");

    const std::string &folder() const { return m_folder; }
    // A file of the folder, found in any letter case as resolveFileName finds it.
    std::string pathOf(const std::string &name) const;
    // The catalogue file.
    std::string filePath() const { return pathOf(kUnitFileName); }

    // Starts reading the titles on a thread of its own, for the next
    // listTitles to take if the file is then still the one read.
    void readTitlesAhead();
    // Reads the titles again. A save that a crash cut short is undone first
    // when no writer is at work. Throws IoError; the list is then what was
    // read before the failure.
    void listTitles();
    // The titles as last listed, in file order: their bytes last as long as
    // the list is held, whatever the catalogue lists later.
    std::shared_ptr<const std::vector<std::string_view>> titles() const;
    // Entry k of the list before the last listTitles, in the list now: at
    // the same place when units were only added, else at the one place its
    // title has now; -1 when that cannot be told for sure.
    int followed(int k) const;

    // The file's identity when the titles were listed; none before.
    const std::optional<FileIdentity> &listedIdentity() const { return m_listed; }
    // Another copy has saved since the titles were listed.
    bool changed() const;

    // Record k of the list, read from where the list found it while the file
    // is the one listed, else by counting records. Throws as readRecord.
    RecordRead readUnit(int k) const;

    // Stores the unit: k == -1 appends it, otherwise it replaces record k,
    // which must still hold loaded (when given). Throws IoError or SaveRefused.
    WriteOutcome save(int k, const Unit &unit, const Unit *loaded) const;

private:
    struct TitlesRead {
        std::string path;
        std::optional<FileIdentity> identity;
        std::shared_ptr<TitleIndex> index; // none unless the whole file was read
    };

    std::string m_folder;
    std::future<TitlesRead> m_ahead;
    std::optional<FileIdentity> m_listed;
    std::shared_ptr<const TitleIndex> m_index = std::make_shared<TitleIndex>();
    std::shared_ptr<const TitleIndex> m_before = m_index; // the list before the last listing
};

} // namespace unitfile
