// The main window's activation and viewing commands.
#include "tform1.h"

#include "ansitext.h"
#include "checkbox.h"
#include "combobox.h"
#include "filenames.h"
#include "errorreport.h"
#include "linereader.h"
#include "memo.h"
#include "tform2.h"
#include "unitformat.h"
#include "unitroutines.h"

#include <QDir>

namespace {

// The files the program needs in its folder; only invio.dat and leggimi.txt
// are ever read, the others must merely be there.
constexpr const char *kRequiredFiles[] = {
    unitfile::kUnitFileName, "abilita.dat", "area.dat", "modalita.dat", "spazi.dat", "strum.dat",
    unitfile::kReadmeFileName, "tiphand.dat",
};

QStringList missingFiles()
{
    QStringList missing;
    for (const char *name : kRequiredFiles) {
        if (!unitfile::fileExists(name))
            missing.append(QString::fromLatin1(name));
    }
    return missing;
}

void loadReadme(Memo *memo)
{
    memo->clearLines();
    QStringList lines;
    try {
        unitfile::LineReader reader(unitfile::kReadmeFileName);
        while (!reader.atEnd())
            lines.append(fromAnsi(reader.readLine()));
    } catch (...) {
        memo->setLines(lines);
        throw;
    }
    memo->setLines(lines);
}

} // namespace

void TForm1::FormActivate()
{
    cbtitoli->setFocus();
    const QStringList missing = missingFiles();
    try {
        CBtiphand->clearList();
        loadReadme(Form2->Memo1);
        for (ComboBox *box : {CBspazi, CBstrum, CBarea, CBabilita, CBmodalita})
            box->clearList();
        caricatitoli();
    } catch (...) {
        // With a required file missing the program ends anyway, and the one
        // message below says why; a second report would only repeat it.
        if (missing.isEmpty())
            throw;
    }

    if (!missing.isEmpty()) {
        errorreport::tell(tr("Il programma non può funzionare: nella cartella\n%1\nmancano questi file:\n\n%2\n\n"
                             "Avviare il programma nella cartella che contiene il catalogo. "
                             "Il programma ora si chiude.")
                              .arg(QDir::toNativeSeparators(QDir::currentPath()), missing.join(QChar(u'\n'))));
        close();
    }
}

void TForm1::cbtitoliClick()
{
    const int k = cbtitoli->itemIndex();
    m_corrente = k;
    caricaunita(k);
}

void TForm1::SpeedButton4Click()
{
    Form2->Memo1->setReadOnly(true);
    Form2->exec();
}

void TForm1::SpeedButton2Click()
{
    close();
}

void TForm1::CheckBox5Click()
{
    // Unticking a ticked box raises its click again; that nested run finds
    // all three unticked and changes nothing.
    CheckBox6->setTicked(false);
    CheckBox7->setTicked(false);
    CheckBox5->setTicked(false);
}
