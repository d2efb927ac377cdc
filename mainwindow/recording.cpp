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
#include "savemessages.h"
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
    m_unitToReplace = -1;
}

namespace {

QString refusal(const unitfile::SaveRefused &refused)
{
    QString message = QString::fromStdString(unitfile::refusalMessage(refused, unitfile::kUnitFileName));
    // Only a fresh read shows the other copy's work, and with it a Save that can succeed.
    if (refused.reason() == unitfile::SaveRefused::Reason::RecordChanged)
        message += QCoreApplication::translate("MainWindow", " Riaprire l'unità dall'elenco dei titoli.");
    return message;
}

} // namespace

void MainWindow::save()
{
    if (unitfile::isBlank(toAnsi(m_titleBox->text())))
        return;
    const unitfile::Unit unit = fieldbinding::gather(*this, *m_software);
    unitfile::WriteOutcome outcome;
    try {
        outcome = storeUnit(m_unitToReplace, unit);
    } catch (const unitfile::SaveRefused &refused) {
        errorreport::tell(refusal(refused));
        return;
    } catch (const unitfile::IoError &failure) {
        // The system's words for this one ("I/O error 19") tell a teacher nothing.
        if (failure.code() != unitfile::kWriteProtected)
            throw;
        errorreport::tell(QString::fromStdString(unitfile::readOnlyMessage(unitfile::kUnitFileName)));
        return;
    }
    loadTitles();
    if (m_unitToReplace >= 0) {
        // A further Save replaces the unit again, as it is stored now.
        const unitfile::RecordRead stored = m_catalogue.readUnit(m_unitToReplace);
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
