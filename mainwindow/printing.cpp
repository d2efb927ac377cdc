// The main window's Print command: the unit on screen, on paper.
#include "mainwindow.h"

#include "ansitext.h"
#include "errorreport.h"
#include "fieldbinding.h"
#include "memo.h"
#include "softwaredialog.h"
#include "unitprint.h"

#include <QTextBlock>

void MainWindow::printShown()
{
    if (m_unitToReplace < 0 && !loadedUnit()) {
        errorreport::tell(tr("Nessuna unità da stampare: scegliere prima un titolo in \"Titolo unità\"."));
        return;
    }
    unitfile::Unit unit = fieldbinding::gather(*this, *m_software);
    // The narrative as its lines stand in the box, not as wrapped on screen;
    // the box shows a line feed inside a line as a sign.
    unit.narrative.clear();
    if (!m_narrativeBox->document()->isEmpty()) {
        for (QTextBlock block = m_narrativeBox->document()->begin(); block.isValid(); block = block.next())
            unit.narrative.push_back(toAnsi(block.text().replace(QChar(u'\x240A'), QChar(u'\n'))));
    }
    unitprint::printWithDialog(unit, this);
}
