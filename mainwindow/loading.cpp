#include "unitroutines.h"

#include "ansitext.h"
#include "checkbox.h"
#include "combobox.h"
#include "crashrecovery.h"
#include "errorreport.h"
#include "fieldbinding.h"
#include "radiogroup.h"
#include "recordreader.h"
#include "mainwindow.h"
#include "softwaredialog.h"
#include "fileidentity.h"
#include "titleindex.h"

#include <QCoreApplication>

namespace {
// Enough room for the titles of most catalogues at the first go.
constexpr long long kBytesPerUnitGuess = 1024;
} // namespace

void loadTitles()
{
    ComboBox *box = Form1->cbtitoli;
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
    Form1->noteTitles(identity, titles, std::move(starts));
}

void loadUnit(int k)
{
    // Read from where the title list found it when the file is still the
    // one listed; counted from the start otherwise.
    std::optional<unitfile::RecordRead> indexed;
    if (const auto start = Form1->recordStart(k))
        indexed = unitfile::readRecordAt(unitfile::kUnitFileName, start->first, start->second);
    const unitfile::RecordRead record = indexed ? std::move(*indexed) : unitfile::readRecord(unitfile::kUnitFileName, k);
    if (record.status == unitfile::RecordRead::Status::NotFound) {
        errorreport::tell(QCoreApplication::translate(
            "loadUnit", "L'unità scelta non si trova nel file %1: il file potrebbe essere stato "
                           "modificato da un'altra copia del programma. Nulla è stato cambiato.")
                              .arg(QString::fromLatin1(unitfile::kUnitFileName)));
        return;
    }

    for (CheckBox *box : {Form3->cbess, Form3->cbest, Form3->cbesv, Form3->cbetg, Form3->cbett,
                          Form3->cbedd, Form3->cbefd, Form3->cbecn, Form3->cbemc})
        box->setTicked(false);
    for (RadioGroup *group : {Form3->rgaut, Form3->rglin, Form3->rgram, Form3->rgcpu, Form3->rgos,
                              Form3->rgcat, Form3->rgsup})
        group->setItemIndex(0);

    Form1->noteLoaded(record.unit);
    fieldbinding::show(record.unit, *Form1, *Form3);
    if (record.error)
        throw *record.error;

    if (record.status == unitfile::RecordRead::Status::Incomplete) {
        errorreport::tell(QCoreApplication::translate(
            "loadUnit", "L'unità è incompleta nel file %1: manca la riga che ne segna la fine. "
                           "Viene mostrata la parte presente nel file.")
                              .arg(QString::fromLatin1(unitfile::kUnitFileName)));
    }
}

unitfile::WriteOutcome storeUnit(int k, const std::string &fileName, const unitfile::Unit &unit)
{
    return unitfile::writeRecord(k, fileName, unit, {}, k == -1 ? nullptr : Form1->loadedUnit());
}
