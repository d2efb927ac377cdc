#pragma once

#include "fileidentity.h"
#include "recordreader.h"
#include "recordwriter.h"
#include "unit.h"

#include <functional>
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

    // Reads the titles again, handing each to visit in file order (its bytes
    // last only for the call). A save that a crash cut short is undone first
    // when no writer is at work. Throws IoError; the list is then what was
    // read before the failure.
    void listTitles(const std::function<void(std::string_view title)> &visit);
    int titleCount() const { return static_cast<int>(m_titles.views.size()); }
    // About how many titles the file holds now, judged by its size, for
    // room made ahead; 0 when it cannot be told.
    std::size_t likelyTitleCount() const;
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
    // The titles' bytes, in blocks that never move: a growing list copies
    // nothing, and the views stay valid when the list is moved.
    struct Titles {
        std::vector<std::unique_ptr<char[]>> blocks;
        char *next = nullptr; // the free end of the last block
        std::size_t room = 0;
        std::vector<std::string_view> views;
        void add(std::string_view title);
    };
    std::string m_folder;
    std::optional<FileIdentity> m_listed;
    std::vector<long long> m_recordStarts;
    Titles m_titles;
    Titles m_before;
};

} // namespace unitfile
