// The main window's Find command: the "Cerca unità" window and the unit
// chosen there.
#include "mainwindow.h"

#include "combobox.h"
#include "errorreport.h"
#include "searchwindow.h"
#include "unitformat.h"

void MainWindow::openSearch()
{
    if (!m_search) {
        m_search = new SearchWindow(this, m_catalogue);
        connect(m_search, &SearchWindow::chosen, this,
                [this](int k) { errorreport::guard([this, k] { showFound(k); }); });
    }
    m_search->open();
}

void MainWindow::showFound(int k)
{
    // The unit is loaded as a pick of its title in the box: the title list
    // is first brought up to date, so that it numbers the units as the file
    // the search read does.
    followCatalogue();
    if (k < 0 || k >= m_titleBox->count()) {
        errorreport::tell(
            tr("L'unità scelta non è nell'elenco dei titoli: l'elenco non si è potuto leggere dal file %1.")
                .arg(QString::fromLatin1(unitfile::kUnitFileName)));
        return;
    }
    m_titleBox->setItemIndex(k);
    showPickedUnit();
    // The focus comes to the title box, which a reader then reads with the
    // title now shown; Ctrl+F goes back to the results.
    activateWindow();
    m_titleBox->setFocus(Qt::OtherFocusReason);
}
