#include "mainwindow.h"

#include "ansitext.h"
#include "checkbox.h"
#include "combobox.h"
#include "crashrecovery.h"
#include "errorreport.h"
#include "fieldbinding.h"
#include "radiogroup.h"
#include "recordreader.h"
#include "softwaredialog.h"
#include "fileidentity.h"
#include "titleindex.h"

#include <QCoreApplication>

namespace {
// Enough room for the titles of most catalogues at the first go.
constexpr long long kBytesPerUnitGuess = 1024;
} // namespace

void MainWindow::loadTitles()
{
    ComboBox *box = cbtitoli;
    // A save cut short by a crash is undone before the titles are read, so
    // that a unit cut in half is never listed.
    unitfile::recoverIfAbandoned(unitfile::kUnitFileName);
    // Taken first: a save by another copy while the list is read makes it out of date.
    const auto identity = unitfile::identityOf(unitfile::kUnitFileName);
    // Each title is decoded straight into the list's string.
    QStringList titles;
    std::vector<long long> starts;
    if (identity)
        titles.reserve(static_cast<qsizetype>(identity->size / kBytesPerUnitGuess));
    try {
        unitfile::LineReader reader(unitfile::kUnitFileName);
        unitfile::readTitles(reader, [&titles](std::string_view title) { titles.append(fromAnsi(title)); },
                             starts);
    } catch (...) {
        box->setItems(titles);
        throw;
    }
    box->setItems(titles);
    box->setItemIndex(-1);
    box->setText(QString());
    noteTitles(identity, titles, std::move(starts));
}

void MainWindow::loadUnit(int k)
{
    // Read from where the title list found it when the file is still the
    // one listed; counted from the start otherwise.
    std::optional<unitfile::RecordRead> indexed;
    if (const auto start = recordStart(k))
        indexed = unitfile::readRecordAt(unitfile::kUnitFileName, start->first, start->second);
    const unitfile::RecordRead record = indexed ? std::move(*indexed) : unitfile::readRecord(unitfile::kUnitFileName, k);
    if (record.status == unitfile::RecordRead::Status::NotFound) {
        errorreport::tell(QCoreApplication::translate(
            "loadUnit", "L'unità scelta non si trova nel file %1: il file potrebbe essere stato "
                           "modificato da un'altra copia del programma. Nulla è stato cambiato.")
                              .arg(QString::fromLatin1(unitfile::kUnitFileName)));
        return;
    }

    for (CheckBox *box : {m_software->cbess, m_software->cbest, m_software->cbesv, m_software->cbetg, m_software->cbett,
                          m_software->cbedd, m_software->cbefd, m_software->cbecn, m_software->cbemc})
        box->setTicked(false);
    for (RadioGroup *group : {m_software->rgaut, m_software->rglin, m_software->rgram, m_software->rgcpu, m_software->rgos,
                              m_software->rgcat, m_software->rgsup})
        group->setItemIndex(0);

    noteLoaded(record.unit);
    fieldbinding::show(record.unit, *this, *m_software);
    if (record.error)
        throw *record.error;

    if (record.status == unitfile::RecordRead::Status::Incomplete) {
        errorreport::tell(QCoreApplication::translate(
            "loadUnit", "L'unità è incompleta nel file %1: manca la riga che ne segna la fine. "
                           "Viene mostrata la parte presente nel file.")
                              .arg(QString::fromLatin1(unitfile::kUnitFileName)));
    }
}

unitfile::WriteOutcome MainWindow::storeUnit(int k, const unitfile::Unit &unit)
{
    return unitfile::writeRecord(k, unitfile::kUnitFileName, unit, {}, k == -1 ? nullptr : loadedUnit());
}
