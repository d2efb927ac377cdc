// Start-up: the required files, the readme text, the emptied lists and the
// title list; the two dialogs as they are shown and closed.
#include "checkbox.h"
#include "combobox.h"
#include "edit.h"
#include "guitest.h"
#include "memo.h"
#include "programwindows.h"
#include "radiogroup.h"
#include <QRadioButton>
#include "scratchdir.h"
#include "speedbutton.h"

#include <QDir>
#include <QScreen>
#include <QTest>

#include <filesystem>

namespace {

// A catalogue folder with all eight files, the catalogue holding three units.
void writeCatalogueFolder()
{
    writeProgramFolder(recordBytes(sampleFields("Uno"), {"a"}) + recordBytes(sampleFields("Due"), {}) +
                           recordBytes(sampleFields("Tre"), {"c"}),
                       crlf({"Istruzioni", "", "  rientrata"}));
}

} // namespace

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void startsWithTheTitlesAndEmptyLists()
    {
        ScratchDir dir;
        writeCatalogueFolder();
        ReportLog log;
        ProgramWindows windows;
        Form1->CBarea->setText(QStringLiteral("kept"));
        QVERIFY(windows.start());
        QVERIFY(Form1->isVisible());
        QCOMPARE(log.entries.size(), 0);
        QCOMPARE(Form1->cbtitoli->count(), 3);
        QCOMPARE(Form1->cbtitoli->item(2), QStringLiteral("Tre"));
        QCOMPARE(Form1->cbtitoli->text(), QString());
        QCOMPARE(Form1->cbtitoli->itemIndex(), -1);
        for (ComboBox *box : {Form1->CBtiphand, Form1->CBarea, Form1->CBabilita, Form1->CBspazi, Form1->CBstrum,
                              Form1->CBmodalita})
            QCOMPARE(box->count(), 0);
        QCOMPARE(Form1->CBarea->text(), QStringLiteral("kept"));
        QCOMPARE(QApplication::focusWidget(), Form1->cbtitoli);
        QCOMPARE(Form2->Memo1->displayedLines(), QStringList({"Istruzioni", "", "  rientrata"}));
        QCOMPARE(Form1->corrente(), -1);
        // Centred on the screen.
        const QPoint screenCentre = Form1->screen()->availableGeometry().center();
        QVERIFY((Form1->frameGeometry().center() - screenCentre).manhattanLength() <= 2);
    }

    void activationRunsOnlyOnce()
    {
        ScratchDir dir;
        writeCatalogueFolder();
        ProgramWindows windows;
        QVERIFY(windows.start());
        Form1->cbtitoli->setItemIndex(1);
        whenModalShown([](QWidget *dialog) { dialog->close(); });
        QTest::keyClick(Form1->cbtitoli, Qt::Key_L, Qt::AltModifier);
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
        Form1->activateWindow();
        QTRY_VERIFY(Form1->isActiveWindow());
        QCOMPARE(Form1->cbtitoli->itemIndex(), 1);
        QCOMPARE(Form1->cbtitoli->text(), QStringLiteral("Due"));
    }

    void missingFilesAreNamedAndTheProgramEnds_data()
    {
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<int>("titles");
        QTest::newRow("a plain data file") << QStringList{"strum.dat"} << 3;
        QTest::newRow("two data files") << QStringList{"area.dat", "tiphand.dat"} << 3;
        QTest::newRow("the readme") << QStringList{"leggimi.txt"} << 0;
        QTest::newRow("the catalogue") << QStringList{"invio.dat"} << 0;
    }

    void missingFilesAreNamedAndTheProgramEnds()
    {
        QFETCH(QStringList, missing);
        QFETCH(int, titles);
        ScratchDir dir;
        writeCatalogueFolder();
        for (const QString &name : missing)
            std::filesystem::remove(name.toStdString());
        ReportLog log;
        ProgramWindows windows;
        QVERIFY(windows.start());
        // One message, in Italian, naming the folder and every missing file.
        QCOMPARE(log.errors(), QStringList());
        QCOMPARE(log.notices().size(), 1);
        const QString message = log.notices().first();
        QVERIFY2(message.contains(QDir::toNativeSeparators(QDir::currentPath())), qPrintable(message));
        for (const QString &name : missing)
            QVERIFY2(message.contains(name), qPrintable(message));
        QVERIFY(message.contains(QStringLiteral("mancano")));
        QVERIFY(!Form1->isVisible());
        QCOMPARE(Form1->cbtitoli->count(), titles);
    }

    void aFileCountsWhateverItsTimeStampAndADirectoryDoesNot()
    {
        ScratchDir dir;
        writeCatalogueFolder();
        // Archive tools and reproducible packages leave times like these.
        std::filesystem::last_write_time("area.dat", std::filesystem::file_time_type{});
        std::filesystem::remove("spazi.dat");
        std::filesystem::create_directory("spazi.dat");
        ReportLog log;
        ProgramWindows windows;
        QVERIFY(windows.start());
        QCOMPARE(log.notices().size(), 1);
        QVERIFY(!log.notices().first().contains(QStringLiteral("area.dat")));
        QVERIFY(log.notices().first().contains(QStringLiteral("spazi.dat")));
    }

#ifdef __linux__
    void anUnreadableReadmeIsReportedAndTheProgramGoesOn()
    {
        ScratchDir dir;
        writeCatalogueFolder();
        // A file that is there yet fails on the first read.
        std::filesystem::remove("leggimi.txt");
        std::filesystem::create_symlink("/proc/self/mem", "leggimi.txt");
        ReportLog log;
        ProgramWindows windows;
        QVERIFY(windows.start());
        QCOMPARE(log.notices(), QStringList());
        QCOMPARE(log.errors(), QStringList{"I/O error 30."});
        QVERIFY(Form1->isVisible());
        QCOMPARE(Form1->cbtitoli->count(), 0);
        QCOMPARE(Form1->CBtiphand->count(), 0);
        QCOMPARE(Form1->CBarea->count(), 16);
        QCOMPARE(Form1->CBabilita->count(), 34);
    }
#endif

    void catalogueInCapitalsIsUsed()
    {
        ScratchDir dir;
        writeCatalogueFolder();
        std::filesystem::rename("invio.dat", "INVIO.DAT");
        std::filesystem::rename("leggimi.txt", "LEGGIMI.TXT");
        ReportLog log;
        ProgramWindows windows;
        QVERIFY(windows.start());
        QCOMPARE(log.entries.size(), 0);
        QCOMPARE(Form1->cbtitoli->count(), 3);
        QVERIFY(Form1->isVisible());
    }

    // ---- the readme dialog ------------------------------------------------

    void readmeShowsTheTextBeforeCtrlZ_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("ctrl-z") << QByteArray("Prima riga\r\nseconda\x1A" "nascosta\r\n")
                                << QStringList{"Prima riga", "seconda"};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
        QTest::newRow("accents") << QByteArray("perch\xE9 cos\xEC\r\n") << QStringList{QString::fromUtf8("perché così")};
    }

    void readmeShowsTheTextBeforeCtrlZ()
    {
        QFETCH(QByteArray, bytes);
        ScratchDir dir;
        writeCatalogueFolder();
        writeFile("leggimi.txt", std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        ProgramWindows windows;
        QVERIFY(windows.start());
        QVERIFY(!Form2->Memo1->isReadOnly());
        bool shown = false;
        whenModalShown([&shown](QWidget *dialog) {
            shown = dialog == Form2 && Form2->Memo1->isReadOnly() && Form2->Memo1->hasFocus();
            dialog->close();
        });
        QTest::mouseClick(Form1->SpeedButton4, Qt::LeftButton);
        QVERIFY(shown);
        QTEST(Form2->Memo1->displayedLines(), "lines");
        QCOMPARE(Form2->result(), int(QDialog::Rejected));
        QVERIFY(Form2->Memo1->isReadOnly());
    }

    void readmeWrapsAndScrollsOnlyVertically()
    {
        ProgramWindows windows;
        Form2->Memo1->setLines({QStringLiteral("parola ").repeated(200)});
        QVERIFY(Form2->Memo1->lineCount() > 5);
        QCOMPARE(Form2->Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(Form2->windowTitle(),
                 QStringLiteral("Orbelo                       Istruzioni per l'uso del programma"));
    }

    void readmeIgnoresEscapeAndKeepsItsPlace()
    {
        ScratchDir dir;
        writeCatalogueFolder();
        ProgramWindows windows;
        QVERIFY(windows.start());
        QPoint firstPlace;
        bool stayedOpen = false;
        whenModalShown([&](QWidget *dialog) {
            QTest::keyClick(dialog, Qt::Key_Escape);
            QTest::keyClick(dialog, Qt::Key_Return);
            stayedOpen = dialog->isVisible();
            dialog->move(dialog->pos() + QPoint(30, 20));
            firstPlace = dialog->pos();
            dialog->close();
        });
        Form1->SpeedButton4->click();
        QVERIFY(stayedOpen);
        QPoint secondPlace;
        whenModalShown([&](QWidget *dialog) {
            secondPlace = dialog->pos();
            dialog->close();
        });
        Form1->SpeedButton4->click();
        QCOMPARE(secondPlace, firstPlace);
    }

    // ---- the software-data dialog -----------------------------------------

    void softwareDialogStartsWithItsInitialOptions()
    {
        ProgramWindows windows;
        QCOMPARE(Form3->windowTitle(), QStringLiteral("Dati software"));
        QCOMPARE(Form3->rgaut->itemIndex(), 1);
        QCOMPARE(Form3->rgram->itemIndex(), 2);
        QCOMPARE(Form3->rgcpu->itemIndex(), 2);
        QCOMPARE(Form3->rgos->itemIndex(), 2);
        QCOMPARE(Form3->rglin->itemIndex(), 0);
        QCOMPARE(Form3->rgcat->itemIndex(), 0);
        QCOMPARE(Form3->rgsup->itemIndex(), 2);
        QCOMPARE(Form3->rgos->title(), QStringLiteral("Sistema ooperativo"));
        QCOMPARE(Form3->rgram->count(), 5);
        QVERIFY(!Form3->cbedd->ticked());
        QVERIFY(!Form3->nome->isReadOnly());
        QCOMPARE(Form3->costo->geometry(), QRect(408, 32, 121, 21));
        QCOMPARE(Form3->SpeedButton2->geometry(), QRect(456, 72, 73, 25));
        for (QWidget *child : Form3->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            QVERIFY2(Form3->rect().contains(child->geometry()), qPrintable(child->objectName()));
    }

    void softwareDialogKeepsAChangedOptionAndItsFocus()
    {
        ScratchDir dir;
        writeCatalogueFolder();
        ProgramWindows windows;
        QVERIFY(windows.start());
        QWidget *focusAtFirst = nullptr;
        whenModalShown([&](QWidget *dialog) {
            focusAtFirst = QApplication::focusWidget();
            Form3->rgcpu->button(0)->click(); // "386"
            Form3->autore->setFocus();
            QTest::keyClick(dialog, Qt::Key_Escape);
            QTest::keyClick(Form3->autore, Qt::Key_R, Qt::AltModifier);
        });
        QCOMPARE(Form3->exec(), int(QDialog::Rejected));
        QCOMPARE(focusAtFirst, Form3->nome);
        QCOMPARE(Form3->autore->text(), QString());
        QWidget *focusAgain = nullptr;
        int cpu = -2;
        whenModalShown([&](QWidget *dialog) {
            focusAgain = QApplication::focusWidget();
            cpu = Form3->rgcpu->itemIndex();
            Form3->cbess->setFocus();
            QTest::keyClick(Form3->cbess, Qt::Key_R); // R alone on a check box
            if (dialog->isVisible())
                dialog->close();
        });
        Form3->exec();
        QCOMPARE(cpu, 0);
        QCOMPARE(focusAgain, Form3->autore);
        QVERIFY(!Form3->isVisible());
    }
};

ORBELO_GUI_TEST_MAIN(StartupTest)
#include "startup_test.moc"
