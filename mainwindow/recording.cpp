// The main window's recording commands: New, Save and Software.
#include "mainwindow.h"

#include "ansitext.h"
#include "combobox.h"
#include "edit.h"
#include "errorreport.h"
#include "errors.h"
#include "fieldbinding.h"
#include "fieldtable.h"
#include "recordreader.h"
#include "softwaredialog.h"
#include "unitformat.h"

#include <QCoreApplication>
#include <QDate>
#include <QLocale>

QString shortDateText(const QDate &date, const QLocale &locale)
{
    if (locale.language() == QLocale::C)
        return date.toString(QStringLiteral("M/d/yy"));
    return locale.toString(date, QLocale::ShortFormat);
}

void MainWindow::newUnit()
{
    // The new unit starts as a copy of the one shown, dated today, untitled.
    field<Edit>("data_compilazione")->setValue(shortDateText(QDate::currentDate(), QLocale::system()));
    m_titleBox->setItemIndex(-1);
    m_titleBox->setText(QString());
    m_corrente = -1;
}

namespace {

QString refusal(const unitfile::SaveRefused &refused)
{
    const QString file = QString::fromLatin1(unitfile::kUnitFileName);
    const QString unchanged = QCoreApplication::translate("MainWindow", "Il salvataggio è stato annullato: il file non è stato modificato.");
    switch (refused.reason()) {
    case unitfile::SaveRefused::Reason::RecordNotInFile:
        return QCoreApplication::translate("MainWindow", "L'unità da sostituire non si trova più nel file %1: il file potrebbe "
                                                      "essere stato modificato da un'altra copia del programma. ")
                   .arg(file) + unchanged;
    case unitfile::SaveRefused::Reason::RecordChanged:
        return QCoreApplication::translate("MainWindow", "L'unità mostrata è stata cambiata nel file %1 da un'altra copia "
                                                      "del programma dopo che è stata aperta: per non cancellare quel "
                                                      "lavoro, il salvataggio non è stato fatto. Riaprire l'unità "
                                                      "dall'elenco dei titoli. ")
                   .arg(file) + unchanged;
    case unitfile::SaveRefused::Reason::Busy:
        return QCoreApplication::translate("MainWindow", "Il file %1 è in uso: un'altra copia del programma o udtool lo "
                                                      "sta salvando. Riprovare fra qualche secondo. ")
                   .arg(file) + unchanged;
    case unitfile::SaveRefused::Reason::HiddenByCtrlZ:
        return QCoreApplication::translate("MainWindow", "Il file %1 contiene un segno di fine file (Ctrl+Z) prima della sua "
                                                      "fine: un'unità aggiunta dopo di esso non sarebbe mai visibile. ")
                   .arg(file) + unchanged;
    case unitfile::SaveRefused::Reason::LineEndInValue: {
        const int p = refused.position();
        const QString field = p >= 1 && p <= unitfile::kFieldCount ? QString::fromUtf8(unitfile::field(p).label)
                                                                   : QString::fromUtf8(unitfile::kNarrativeCaption);
        return QCoreApplication::translate("MainWindow", "Il campo «%1» contiene un ritorno a capo, che il file non può "
                                                      "conservare. ")
                   .arg(field.trimmed()) + unchanged;
    }
    }
    return unchanged;
}

} // namespace

void MainWindow::save()
{
    if (unitfile::isBlank(toAnsi(m_titleBox->text())))
        return;
    const unitfile::Unit unit = fieldbinding::gather(*this, *m_software);
    unitfile::WriteOutcome outcome;
    try {
        outcome = storeUnit(m_corrente, unit);
    } catch (const unitfile::SaveRefused &refused) {
        errorreport::tell(refusal(refused));
        return;
    } catch (const unitfile::IoError &failure) {
        // The system's words for this one ("I/O error 19") tell a teacher nothing.
        if (failure.code() != unitfile::kWriteProtected)
            throw;
        errorreport::tell(tr("Il file %1 si trova su un disco o in una cartella di sola lettura: non si può "
                             "salvare. Il salvataggio è stato annullato: il file non è stato modificato.")
                              .arg(QString::fromLatin1(unitfile::kUnitFileName)));
        return;
    }
    loadTitles();
    if (m_corrente >= 0) {
        // A further Save replaces the unit again, as it is stored now.
        const unitfile::RecordRead stored = m_catalogue.readUnit(m_corrente);
        if (stored.status != unitfile::RecordRead::Status::NotFound)
            m_loaded = stored.unit;
    }
    if (outcome.oldRecordIncomplete) {
        errorreport::tell(tr("L'unità sostituita era incompleta nel file %1 (mancava la riga che ne segna la "
                             "fine): l'unità salvata è stata chiusa con una nuova riga di fine.")
                              .arg(QString::fromLatin1(unitfile::kUnitFileName)));
    }
}

void MainWindow::showSoftwareData()
{
    m_software->exec();
}
