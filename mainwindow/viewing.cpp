// The main window's activation and viewing commands.
#include "mainwindow.h"

#include "ansitext.h"
#include "checkbox.h"
#include "combobox.h"
#include "filenames.h"
#include "errorreport.h"
#include "linereader.h"
#include "memo.h"
#include "readmedialog.h"
#include "softwaredialog.h"
#include "unitformat.h"

#include <QDir>

#include <filesystem>

namespace {

// The required files that are not there as plain files: missing, or there
// under their name as a folder, a FIFO or a device, which the program cannot use.
struct AbsentFiles {
    QStringList missing;
    QStringList notPlain;
    bool any() const { return !missing.isEmpty() || !notPlain.isEmpty(); }
};

AbsentFiles absentFiles(const unitfile::Catalogue &catalogue)
{
    AbsentFiles absent;
    for (const char *name : unitfile::kRequiredFiles) {
        const std::string path = catalogue.pathOf(name);
        if (unitfile::fileExists(path))
            continue;
        std::error_code ec;
        const bool there = std::filesystem::exists(unitfile::pathFromUtf8(path), ec);
        (there ? absent.notPlain : absent.missing).append(QString::fromLatin1(name));
    }
    return absent;
}

void loadReadme(Memo *memo, const std::string &path)
{
    memo->clearLines();
    QStringList lines;
    try {
        unitfile::LineReader reader(path);
        while (!reader.atEnd())
            lines.append(fromAnsi(reader.readLine()));
    } catch (...) {
        memo->setLines(lines);
        throw;
    }
    memo->setLines(lines);
}

} // namespace

void MainWindow::loadCatalogueFolder()
{
    m_titleBox->setFocus();
    const AbsentFiles absent = absentFiles(m_catalogue);
    try {
        field<ComboBox>("tipologia_handicap")->clearList();
        loadReadme(m_readme->textBox(), m_catalogue.pathOf(unitfile::kReadmeFileName));
        for (const char *key : {"spazio", "strumenti", "area", "abilita", "modalita"})
            field<ComboBox>(key)->clearList();
        loadTitles();
    } catch (...) {
        // With a required file missing the program ends anyway, and the one
        // message below says why; a second report would only repeat it.
        if (!absent.any())
            throw;
    }

    if (absent.any()) {
        QString lists;
        if (!absent.missing.isEmpty())
            lists += tr("mancano questi file:\n\n%1\n\n").arg(absent.missing.join(QChar(u'\n')));
        if (!absent.notPlain.isEmpty())
            lists += tr("questi nomi ci sono, ma non sono file normali (sono cartelle o file speciali):\n\n%1\n\n")
                         .arg(absent.notPlain.join(QChar(u'\n')));
        errorreport::tell(
            tr("Il programma non può funzionare: nella cartella\n%1\n%2"
               "Avviare il programma nella cartella che contiene il catalogo. "
               "Il programma ora si chiude.")
                .arg(QDir::toNativeSeparators(QDir(QString::fromStdString(m_catalogue.folder())).absolutePath()),
                     lists));
        close();
    }
}

void MainWindow::showPickedUnit()
{
    int k = m_titleBox->itemIndex();
    // A list read before another copy saved may no longer number the units
    // as the file does: it is read again, and the unit chosen is loaded only
    // where it can be found for sure.
    if (m_catalogue.changed()) {
        k = refreshTitles(k);
        if (k < 0) {
            errorreport::tell(tr("Il file %1 è stato cambiato da un'altra copia del programma: l'elenco dei titoli "
                                 "è stato aggiornato. Scegliere di nuovo l'unità.")
                                  .arg(QString::fromLatin1(unitfile::kUnitFileName)));
            return;
        }
        m_titleBox->setItemIndex(k);
    }
    m_unitToReplace = k;
    loadUnit(k);
}

// Reads the title list again, keeping the selection, the text and the
// current unit on the units they named; returns where entry stands now.
int MainWindow::refreshTitles(int entry)
{
    const int selected = m_titleBox->itemIndex();
    const QString text = m_titleBox->text();
    loadTitles();
    const auto follow = [this](int k) { return m_catalogue.followed(k); };
    if (m_unitToReplace >= 0) {
        // Where the unit on screen cannot be found for sure, the number is
        // kept: a Save checks the record's bytes before replacing it.
        if (const int now = follow(m_unitToReplace); now >= 0)
            m_unitToReplace = now;
    }
    m_titleBox->setItemIndex(follow(selected));
    m_titleBox->setText(text);
    return follow(entry);
}

void MainWindow::followCatalogue()
{
    if (!m_catalogue.changed())
        return;
    try {
        refreshTitles(-1);
    } catch (const unitfile::Error &) {
        // Read again at the next tick, or reported at the next pick.
    }
}

void MainWindow::showReadme()
{
    m_readme->textBox()->setReadOnly(true);
    m_readme->exec();
}

void MainWindow::quit()
{
    close();
}

void MainWindow::clearTimingBoxes()
{
    // Unticking a ticked box raises its click again; that nested run finds
    // all three unticked and changes nothing.
    m_timingBoxes[1]->setTicked(false);
    m_timingBoxes[2]->setTicked(false);
    m_timingBoxes[0]->setTicked(false);
}
