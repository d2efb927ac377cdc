// Printing: Ctrl+P prints the unit on screen through the print dialog, or
// where no printer is installed into a PDF file the user names; the page,
// printed here into a PDF file, holds every field of the unit in the order
// of the web catalogue's unit page, and a long narrative runs onto further
// pages, each headed by the unit's title.
#include "combobox.h"
#include "guitest.h"
#include "programwindows.h"
#include "scratchdir.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QTest>

#include <filesystem>

#ifdef Q_OS_UNIX
#include "outputfile.h"
#include <sys/resource.h>
#endif

namespace {

using Lines = std::vector<std::string>;

// The text of a PDF file as laid out on its pages; pages parted by form feeds.
QString pdfText(const QString &path)
{
    // The failure branch below returns its reason as the text instead of stopping the test, so the
    // caller's next search fails and a message that quotes the text shows why. The lone "-" sends
    // the output to standard output, and the encoding asked for is the one decoded at the end.
    QProcess run;
    run.start(QStringLiteral(PDFTOTEXT),
              {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (!run.waitForFinished(30000) || run.exitCode() != 0)
        return QStringLiteral("pdftotext failed: ") + QString::fromLocal8Bit(run.readAllStandardError());
    return QString::fromUtf8(run.readAllStandardOutput());
}

// The first of expected not found in text after the ones before it; empty
// when all are there in order.
QString missingInOrder(const QString &text, const QStringList &expected)
{
    // Each search starts where the last match ended, so a piece listed twice must occur twice.
    // With the text "A B A", the list A, B, A passes, while A, A, B gives back "B": the second A
    // is found at 4 and no B follows it. Matching is by substring and minds case.
    qsizetype from = 0;
    for (const QString &piece : expected) {
        const qsizetype at = text.indexOf(piece, from);
        if (at < 0)
            return piece;
        from = at + piece.size();
    }
    return {};
}

// Names path in the file dialog that stands in for the print dialog where
// no printer is installed, and accepts it.
void savePdfAs(QWidget *dialog, const QString &path)
{
    auto *files = qobject_cast<QFileDialog *>(dialog);
    QVERIFY(files);
    // Typed into the name box whole, as a user may.
    auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    name->setText(path);
    // accept is protected in QFileDialog, so it is called by name through the meta-object. On the
    // dialog's own thread the call runs at once.
    QMetaObject::invokeMethod(files, "accept"); // as the Save button does
}

// Presses Ctrl+P in the main window and prints into path, as a user choosing
// a PDF file does: in the print dialog, or in the file dialog where no
// printer is installed.
void printInto(const QString &path)
{
    // The handler is set before the key is pressed, because a modal dialog can hold the key press
    // until it is closed.
    whenModalShown([path](QWidget *dialog) {
        if (qobject_cast<QFileDialog *>(dialog)) {
            savePdfAs(dialog, path);
            return;
        }
        auto *print = qobject_cast<QPrintDialog *>(dialog);
        QVERIFY(print);
        // The dialog's own printer is turned to a PDF file, so that accepting the dialog prints
        // nothing on paper.
        print->printer()->setOutputFormat(QPrinter::PdfFormat);
        print->printer()->setOutputFileName(path);
        print->done(QDialog::Accepted);
    });
    QTest::keyClick(mainWindow(), Qt::Key_P, Qt::ControlModifier);
}

} // namespace

// Most tests here follow one path: startOn opens the program on a catalogue built for the case,
// pickWithMouse shows a unit, printInto answers the dialog, and pdfText with missingInOrder checks
// the page. Tests that must look at the dialog itself, or cancel it, set their own handler and
// press Ctrl+P directly.
class PrintTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ProgramWindows> windows;
    std::unique_ptr<ScratchDir> dir;

    void startOn(const std::string &catalogue)
    {
        windows = std::make_unique<ProgramWindows>();
        QVERIFY(windows->startOn(catalogue));
    }

private slots:
    // Qt Test runs init before each test function and cleanup after it, even when the test failed,
    // so no test sees another's files or windows.
    void init() { dir = std::make_unique<ScratchDir>(); }
    void cleanup()
    {
        // The windows go first, while their folder is still there. Left to the members' own
        // destruction the order would be the reverse, as windows is declared before dir.
        windows.reset();
        dir.reset();
    }

    void thePageHoldsEveryFieldInOrder()
    {
        Lines fields = sampleFields("Il mercato in classe");
        // The fields count from 0, so index 25 is the 26th. The file stores the number of the
        // choice, and the page must print its wording.
        fields[25] = "2"; // Memoria RAM: 16Mb
        // Two units are stored and the second is picked, so printing the wrong one would show. The
        // byte \xE8 is "è" in Windows-1252, and the page is searched for the real letter, which
        // checks the conversion as well.
        startOn(recordBytes(sampleFields("Un'altra unità"), {"altro"}) +
                recordBytes(fields, {"Abbiamo allestito un banco.", "", "Ogni bambino \xE8 venuto a comprare."}));
        ReportLog log;
        pickWithMouse(1);
        const QString pdf = QString::fromStdString((dir->path() / "unita.pdf").string());
        printInto(pdf);
        QTRY_VERIFY(QFile::exists(pdf));
        const QString text = pdfText(pdf);
        // The title stands twice because the page heading, with its page number, comes before the
        // title of the unit itself. Labels and values alternate, so a value printed ahead of its
        // label is not found. The dash is what stands for a scan without a value.
        const QStringList expected = {
            "Il mercato in classe",
            "Pagina 1 di 1",
            "Il mercato in classe",
            "Dati scuola",
            "Codice della scuola",
            "BOEE01200T",
            "Anno Scol.",
            "2003/04",
            "Data compilaz.",
            "14/02/04",
            "Nominativo compilatore",
            "Anna Bianchi",
            "Dati alunno",
            "Tipologia Handicap",
            "Motorio",
            "Classe/sez",
            "2A",
            "Unità didattica",
            "Area di intervento",
            "LETTURA",
            "Abilità che si vuole",
            "Lettura della parola",
            "Spazio utilizzato significativo",
            "Aula di classe",
            "Strumenti significativi",
            "Computer",
            "Modalità di lavoro",
            "Individuale",
            "Lavoro prodotto",
            "Cartellone",
            "Tempi",
            "Scansione giornaliera",
            "ore 1, minuti 30",
            "Scansione settimanale",
            "ore 2",
            "Scansione superiore",
            "—",
            "Giorni totali",
            "20",
            "Ore totali",
            "30",
            "Narrazione descrittiva",
            "Abbiamo allestito un banco.",
            "Ogni bambino è venuto a comprare.",
            "Software",
            "Nome del prodotto",
            "Leggo anch'io",
            "Autoprodotto",
            "No",
            "Autore",
            "Luca Neri",
            "Lingua",
            "Italiana",
            "Memoria RAM",
            "16Mb",
            "Processore",
            "Pentium",
            "Sistema ooperativo",
            "WIN 95/98",
            "Categoria",
            "Educativo",
            "Supporto",
            "CD Rom",
            "Dispositivi essenziali",
            "Scheda audio",
            "Sintesi vocale",
            "Microfono",
            "Dati commerciali",
            "Distributore",
            "Edizioni Sole",
            "Anno di edizione",
            "1999",
            "Costo",
            "L. 90.000",
            "Indirizzo/Tel",
            "Via Roma 1, Bologna",
        };
        QVERIFY2(missingInOrder(text, expected).isEmpty(),
                 qPrintable(QStringLiteral("missing \"%1\" in:\n%2").arg(missingInOrder(text, expected), text)));
        QVERIFY(!text.contains(QStringLiteral("Un'altra unità")));
        // pdftotext ends each page with a form feed, so a single page gives one of them and two
        // pages would give two.
        QVERIFY(!text.contains(QChar(u'\f')) || text.count(QChar(u'\f')) == 1); // one page
        QVERIFY(log.entries.isEmpty());
    }

    void aLongNarrativeRunsOntoPagesHeadedByTheTitle()
    {
        Lines narrative;
        QStringList lines;
        // The number makes each line unique, and the word after it keeps "Riga 1 del" from
        // matching inside "Riga 15 del".
        for (int i = 1; i <= 150; ++i) {
            narrative.push_back("Riga " + std::to_string(i) + " del racconto della giornata al parco.");
            lines.append(QString::fromStdString(narrative.back()));
        }
        startOn(recordBytes(sampleFields("Una giornata al parco"), narrative));
        ReportLog log;
        pickWithMouse(0);
        const QString pdf = QString::fromStdString((dir->path() / "lunga.pdf").string());
        printInto(pdf);
        QTRY_VERIFY(QFile::exists(pdf));
        QStringList pages = pdfText(pdf).split(QChar(u'\f'));
        // The form feed after the last page leaves an empty piece when the text is split: three
        // pages give four pieces. It is dropped so that the size is the page count compared with
        // the headings.
        if (pages.size() > 1 && pages.last().trimmed().isEmpty())
            pages.removeLast();
        QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
        for (int i = 0; i < pages.size(); ++i) {
            // The layout option keeps the title and the page number on one text line, so the first
            // line of each page can be checked at both ends.
            const QString head = pages[i].trimmed().section(QChar(u'\n'), 0, 0);
            QVERIFY2(head.startsWith(QStringLiteral("Una giornata al parco")), qPrintable(head));
            QVERIFY2(head.endsWith(QStringLiteral("Pagina %1 di %2").arg(i + 1).arg(pages.size())), qPrintable(head));
        }
        // No line is lost or doubled where a page ends.
        const QString text = pages.join(QChar(u'\n'));
        // This search proves that every line is there and in order, but it passes over a repeated
        // one. The count below is what notices a line printed twice.
        QVERIFY(missingInOrder(text, lines).isEmpty());
        QCOMPARE(text.count(QStringLiteral("Riga 77 del")), 1);
        QVERIFY(text.indexOf(QStringLiteral("Dati commerciali")) > text.indexOf(QStringLiteral("Riga 150 del")));
        QVERIFY(log.entries.isEmpty());
    }

    void aVeryLongLinePrintsCut()
    {
        Lines fields = sampleFields("Riga lunga");
        fields[20] = std::string(300000, 'x'); // Lavoro prodotto, with no space to break at
        startOn(recordBytes(fields, {std::string(300000, 'y'), "fine"}));
        ReportLog log;
        pickWithMouse(0);
        const QString pdf = QString::fromStdString((dir->path() / "lunga.pdf").string());
        printInto(pdf);
        QTRY_VERIFY(QFile::exists(pdf));
        const QString text = pdfText(pdf);
        // Eight letters are enough to show that each long line was begun. What follows them, down
        // to the address at the end, shows that the cut does not swallow the rest of the unit.
        QVERIFY(missingInOrder(text, {"Lavoro prodotto", "xxxxxxxx", "Narrazione descrittiva", "yyyyyyyy", "fine",
                                      "Dati commerciali", "Via Roma 1, Bologna"})
                    .isEmpty());
        // The field holds 300000 of these letters, so fewer than a tenth on the page means that it
        // was cut and not run over many pages.
        QVERIFY(text.count(QChar(u'x')) < 30000);
        QVERIFY(log.entries.isEmpty());
    }

    // An option stored past its last choice prints as the last, as the
    // window shows it.
    void anOptionPastTheLastPrintsAsTheLast()
    {
        startOn(readFile(ORBELO_TEST_DATA_DIR "/options-past-the-last.dat"));
        ReportLog log;
        pickWithMouse(0);
        const QString pdf = QString::fromStdString((dir->path() / "scelte.pdf").string());
        printInto(pdf);
        QTRY_VERIFY(QFile::exists(pdf));
        const QString text = pdfText(pdf);
        // Each label is followed by the value expected after it. "Altro" is asked for twice, after
        // two different labels, and the second search cannot be met by the first match.
        const QStringList expected = {
            "Autoprodotto",       "No",    "Lingua",    "Altro", "Memoria RAM", "Superiore", "Processore", "Pentium",
            "Sistema ooperativo", "ALTRO", "Categoria", "Altro", "Supporto",    "Hard Disk"};
        QVERIFY2(missingInOrder(text, expected).isEmpty(),
                 qPrintable(QStringLiteral("missing \"%1\" in:\n%2").arg(missingInOrder(text, expected), text)));
        QVERIFY(log.entries.isEmpty());
    }

    void cancellingPrintsNothing()
    {
        startOn(recordBytes(sampleFields("Uno"), {"n"}));
        ReportLog log;
        pickWithMouse(0);
        bool asked = false;
        // Either dialog may come up, depending on whether a printer is installed. Closing it
        // counts as cancelling.
        whenModalShown([&asked](QWidget *dialog) {
            asked = qobject_cast<QPrintDialog *>(dialog) || qobject_cast<QFileDialog *>(dialog);
            dialog->close();
        });
        QTest::keyClick(mainWindow(), Qt::Key_P, Qt::ControlModifier);
        QTRY_VERIFY(asked);
        // In an empty folder the loop below would pass without having looked at anything.
        QVERIFY(std::filesystem::is_empty(".") == false);
        for (const auto &entry : std::filesystem::directory_iterator("."))
            QVERIFY2(entry.path().extension() != ".pdf", entry.path().c_str());
        QVERIFY(log.entries.isEmpty());
    }

    void withNoPrinterTheUnitIsSavedAsAPdfFile()
    {
        // With a printer installed the print dialog comes up instead, which has neither this title
        // nor a suggested file name.
        if (!QPrinterInfo::availablePrinterNames().isEmpty())
            QSKIP("a printer is installed here");
        startOn(recordBytes(sampleFields("Un'altra unit\xE0: il mercato/2"), {"Abbiamo allestito un banco."}));
        ReportLog log;
        pickWithMouse(0);
        const QString pdf = QString::fromStdString((dir->path() / "scelta.pdf").string());
        QString title;
        QString suggested;
        whenModalShown([&](QWidget *dialog) {
            // Both are read before savePdfAs types another name and closes the dialog. value(0)
            // gives an empty string when nothing is selected, which then fails the comparison.
            title = dialog->windowTitle();
            if (auto *files = qobject_cast<QFileDialog *>(dialog))
                suggested = QFileInfo(files->selectedFiles().value(0)).fileName();
            savePdfAs(dialog, pdf);
        });
        QTest::keyClick(mainWindow(), Qt::Key_P, Qt::ControlModifier);
        QTRY_VERIFY(QFile::exists(pdf));
        QCOMPARE(title, QStringLiteral("Stampa - nessuna stampante installata: salvare l'unità in un file PDF"));
        // The apostrophe and the slash each become a space, and the colon with the space after it
        // becomes a single one. The page itself keeps the title as written, which the next check
        // confirms.
        QCOMPARE(suggested, QStringLiteral("Un altra unità il mercato 2.pdf"));
        QVERIFY(missingInOrder(pdfText(pdf), {"Un'altra unità: il mercato/2", "Pagina 1 di 1", "Dati scuola",
                                              "Abbiamo allestito un banco."})
                    .isEmpty());
        QVERIFY(log.entries.isEmpty());
    }

#ifdef Q_OS_UNIX
    // A PDF file written only in part (the disk full, here a limit on the
    // size of files) is reported, and the file of that name stays as it was.
    void aPdfNotWrittenWholeLeavesTheFileThatWasThere()
    {
        if (!QPrinterInfo::availablePrinterNames().isEmpty())
            QSKIP("a printer is installed here");
        startOn(recordBytes(sampleFields("Uno"), {"n"}));
        ReportLog log;
        pickWithMouse(0);
        const QString pdf = QString::fromStdString((dir->path() / "vecchio.pdf").string());
        // The bare name and the full path above mean the same file, as the scratch folder is the
        // current one.
        writeFile("vecchio.pdf", "il file di prima");
        // This must come before the limit is set: at its default, the signal for passing the limit
        // would end the test program instead of letting the write fail.
        unitfile::ignoreFileSizeSignal();
        rlimit before{};
        QVERIFY(::getrlimit(RLIMIT_FSIZE, &before) == 0);
        rlimit small = before;
        // Only the soft limit is lowered. The hard one stays as it was, so the process may raise
        // the soft limit again without special rights.
        small.rlim_cur = 2000; // far less than the page with its fonts
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
        whenModalShown([&pdf](QWidget *dialog) {
            if (auto *files = qobject_cast<QFileDialog *>(dialog))
                files->setOption(QFileDialog::DontConfirmOverwrite); // asked by a box of its own
            savePdfAs(dialog, pdf);
        });
        QTest::keyClick(mainWindow(), Qt::Key_P, Qt::ControlModifier);
        QTRY_COMPARE(log.errors().size(), 1);
        // The limit holds for the whole process, so it is lifted before the remaining checks. If
        // one of them fails, the later tests can still write their files.
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &before) == 0);
        QVERIFY2(
            log.errors().constFirst().startsWith(
                QStringLiteral("Il file %1 non si è potuto scrivere per intero").arg(QDir::toNativeSeparators(pdf))),
            qPrintable(log.errors().constFirst()));
        QVERIFY(log.errors().constFirst().endsWith(QStringLiteral("Nulla è stato salvato.")));
        QCOMPARE(readFile("vecchio.pdf"), std::string("il file di prima"));
        // Besides the old PDF only .dat and .txt files may remain, so a partly written file left
        // under another kind of name would fail here.
        for (const auto &entry : std::filesystem::directory_iterator("."))
            QVERIFY2(entry.path().filename() == "vecchio.pdf" || entry.path().filename() == "invio.dat" ||
                         entry.path().extension() == ".dat" || entry.path().extension() == ".txt",
                     entry.path().c_str());
    }
#endif

    void withNoUnitShownThereIsNothingToPrint()
    {
        startOn(recordBytes(sampleFields("Uno"), {"n"}));
        ReportLog log;
        // No title was picked after the start, so the key must give the notice and open no dialog.
        // That is why no handler is set.
        QTest::keyClick(mainWindow(), Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(log.notices(), QStringList{QStringLiteral(
                                    "Nessuna unità da stampare: scegliere prima un titolo in \"Titolo unità\".")});
        QVERIFY(!QApplication::activeModalWidget());
    }
};

// The .moc file is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
ORBELO_GUI_TEST_MAIN(PrintTest)
#include "print_test.moc"
