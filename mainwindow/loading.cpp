/*
 * Fills the title list and the windows from the catalogue, and passes units back for storing. A
 * picked title leads to loadUnit, which keeps the record in m_loaded and then shows it; storeUnit
 * later hands that same record along for comparison, or null when none was loaded. Read failures
 * go on to the caller, while a record not found or incomplete is told to the user here.
 */
#include "mainwindow.h"

#include "checkbox.h"
#include "combobox.h"
#include "errorreport.h"
#include "fieldbinding.h"
#include "quietchanges.h"
#include "radiogroup.h"
#include "recordreader.h"
#include "softwaredialog.h"

#include <QCoreApplication>

void MainWindow::loadTitles()
{
    ComboBox *box = m_titleBox;
    // The box lists the catalogue's own bytes, made text as they are shown.
    try {
        m_catalogue.listTitles();
    } catch (...) {
        // What was read is listed before the failure goes on; the selection and text are not reset
        // on this path.
        box->setItems(ComboBoxEntries(m_catalogue.titles()));
        throw;
    }
    box->setItems(ComboBoxEntries(m_catalogue.titles()));
    box->setItemIndex(-1);
    box->setText(QString());
}

void MainWindow::loadUnit(int k)
{
    unitfile::RecordRead record = m_catalogue.readUnit(k);
    if (record.status == unitfile::RecordRead::Status::NotFound) {
        errorreport::tell(QCoreApplication::translate(
                              "loadUnit", "L'unità scelta non si trova nel file %1: il file potrebbe essere stato "
                                          "modificato da un'altra copia del programma. Nulla è stato cambiato.")
                              .arg(QString::fromLatin1(unitfile::kUnitFileName)));
        return;
    }

    // Kept as read, not copied: a line may be hundreds of megabytes.
    m_loaded = std::move(record.unit);
    {
        QuietTextChanges quiet;
        m_software->resetChoices();
        fieldbinding::show(*m_loaded, *this, *m_software);
    }
    // Thrown only now, so that the part read before the failure is already on screen.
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
    return m_catalogue.save(k, unit, loadedUnit());
}
