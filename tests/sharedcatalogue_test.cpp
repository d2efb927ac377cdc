// The viewer on a catalogue that other copies of the program save into: a
// pick from a list read before their save loads only the unit chosen, the
// list follows the file while the program is idle, and a Save never writes
// over a unit other than the one loaded.
#include "combobox.h"
#include "crashrecovery.h"
#include "edit.h"
#include "guitest.h"
#include "programwindows.h"
#include "recordreader.h"
#include "recordwriter.h"
#include "scratchdir.h"
#include "speedbutton.h"
#include "titleindex.h"

#include <QLineEdit>
#include <QTest>

#include <filesystem>

namespace {

using Lines = std::vector<std::string>;

// A unit whose school code and narrative tell it apart from the others.
std::string unitBytes(const std::string &title, const std::string &code)
{
    Lines fields = sampleFields(title);
    fields[1] = code;
    return recordBytes(fields, {"narrazione " + code});
}

std::string catalogueOf(const Lines &titles)
{
    std::string bytes;
    for (const std::string &t : titles)
        bytes += unitBytes(t, "COD-" + t);
    return bytes;
}

// Another copy of the program saves: a new file takes the catalogue's place.
void anotherCopySaves(const std::string &bytes)
{
    writeFile("invio.dat.altra", bytes);
    std::filesystem::rename("invio.dat.altra", "invio.dat");
}

Lines storedTitles()
{
    Lines titles;
    unitfile::readTitles("invio.dat", titles);
    return titles;
}

} // namespace

class SharedCatalogueTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScratchDir> dir;
    std::unique_ptr<ProgramWindows> windows;

    void startOn(const Lines &titles)
    {
        windows = std::make_unique<ProgramWindows>();
        QVERIFY(windows->startOn(catalogueOf(titles)));
    }

private slots:
    void init() { dir = std::make_unique<ScratchDir>(); }
    void cleanup()
    {
        windows.reset();
        dir.reset();
    }

    void aPickFromAnOutOfDateList_data()
    {
        QTest::addColumn<QStringList>("now");   // the titles after another copy saved
        QTest::addColumn<int>("picked");        // the entry picked in the old list
        QTest::addColumn<QString>("shownCode"); // the unit then shown; "" for none
        QTest::addColumn<int>("shown");
        QTest::newRow("unit removed before it") << QStringList{"B", "C"} << 1 << "COD-B" << 0;
        QTest::newRow("units added after it") << QStringList{"A", "B", "C", "D", "E"} << 1 << "COD-B" << 1;
        QTest::newRow("unit added before it") << QStringList{"Z", "A", "B", "C"} << 2 << "COD-C" << 3;
        QTest::newRow("unit replaced by another") << QStringList{"A", "X", "C"} << 1 << "" << -1;
        QTest::newRow("its title now twice") << QStringList{"B", "A", "B", "C"} << 1 << "" << -1;
    }

    void aPickFromAnOutOfDateList()
    {
        QFETCH(QStringList, now);
        QFETCH(int, picked);
        QFETCH(QString, shownCode);
        QFETCH(int, shown);
        startOn({"A", "B", "C"});
        fieldBox<Edit>("codice_scuola")->setValue(QStringLiteral("before"));
        Lines titles;
        for (const QString &t : now)
            titles.push_back(t.toStdString());
        anotherCopySaves(catalogueOf(titles));

        ReportLog log;
        pickWithMouse(picked);
        QCOMPARE(mainWindow()->titleBox()->count(), now.size());
        QCOMPARE(mainWindow()->unitToReplace(), shown);
        if (shownCode.isEmpty()) {
            QCOMPARE(log.notices().size(), 1);
            QVERIFY(log.notices().first().contains(QStringLiteral("l'elenco dei titoli è stato aggiornato")));
            QCOMPARE(fieldBox<Edit>("codice_scuola")->value(), QStringLiteral("before"));
        } else {
            QCOMPARE(log.entries.size(), 0);
            QCOMPARE(fieldBox<Edit>("codice_scuola")->value(), shownCode);
            QCOMPARE(mainWindow()->titleBox()->itemIndex(), shown);
            QCOMPARE(mainWindow()->titleBox()->text(), now.at(shown));
        }
    }

    void theListFollowsTheFileWhileIdle()
    {
        startOn({"A", "B", "C"});
        pickWithMouse(1);
        QWidget *focused = mainWindow()->focusWidget();
        // Another copy removes unit A, then udtool adds D.
        anotherCopySaves(catalogueOf({"B", "C"}));
        QTRY_COMPARE_WITH_TIMEOUT(mainWindow()->titleBox()->count(), 2, 5000);
        QCOMPARE(mainWindow()->unitToReplace(), 0);
        QCOMPARE(mainWindow()->titleBox()->itemIndex(), 0);
        QCOMPARE(mainWindow()->titleBox()->text(), QStringLiteral("B"));
        QCOMPARE(fieldBox<Edit>("codice_scuola")->value(), QStringLiteral("COD-B"));

        unitfile::Unit d;
        d.fields = sampleFields("D");
        unitfile::writeRecord(-1, "invio.dat", d);
        QTRY_COMPARE_WITH_TIMEOUT(mainWindow()->titleBox()->count(), 3, 5000);
        QCOMPARE(mainWindow()->titleBox()->item(2), QStringLiteral("D"));
        QCOMPARE(mainWindow()->titleBox()->text(), QStringLiteral("B"));
        QCOMPARE(mainWindow()->unitToReplace(), 0);
        QCOMPARE(mainWindow()->focusWidget(), focused);

        // A Save after all this replaces the unit on screen, and no other.
        fieldBox<Edit>("classe")->setValue(QStringLiteral("5B"));
        mainWindow()->saveButton()->click();
        QCOMPARE(storedTitles(), (Lines{"B", "C", "D"}));
        QCOMPARE(unitfile::readRecord("invio.dat", 0).unit.field(7), std::string("5B"));
        QCOMPARE(unitfile::readRecord("invio.dat", 1).unit.field(2), std::string("COD-C"));
    }

    // Reading the list again puts the caret at the end of the title; while
    // the file stays as it was, the ticks leave the title box alone.
    void anUnchangedFileLeavesTheTitleBoxAlone()
    {
        startOn({"A", "B", "C"});
        pickWithMouse(1);
        QLineEdit *edit = mainWindow()->titleBox()->lineEdit();
        edit->setText(QStringLiteral("Bis"));
        edit->setCursorPosition(1);
        QTest::qWait(2500); // two ticks
        QCOMPARE(edit->cursorPosition(), 1);
        QCOMPARE(mainWindow()->titleBox()->text(), QStringLiteral("Bis"));
    }

    // Another copy renames the unit on screen and adds one before it: the
    // list cannot tell where the unit went, so a Save is refused, and never
    // stores a second copy of the unit. Opened again, it is saved in place.
    void aUnitRenamedByAnotherCopyIsNeverCopiedByASave()
    {
        startOn({"A", "B", "C"});
        pickWithMouse(1);
        const std::string theirs = catalogueOf({"Z", "A", "Bis", "C"});
        anotherCopySaves(theirs);
        QTRY_COMPARE_WITH_TIMEOUT(mainWindow()->titleBox()->count(), 4, 5000);
        QCOMPARE(mainWindow()->titleBox()->text(), QStringLiteral("B"));
        fieldBox<Edit>("classe")->setValue(QStringLiteral("5B"));
        ReportLog log;
        mainWindow()->saveButton()->click();
        QCOMPARE(log.notices().size(), 1);
        QVERIFY(log.notices().first().contains(QStringLiteral("Riaprire l'unità")));
        QCOMPARE(readFile("invio.dat"), theirs);

        pickWithMouse(2);
        fieldBox<Edit>("classe")->setValue(QStringLiteral("5B"));
        mainWindow()->saveButton()->click();
        QCOMPARE(log.notices().size(), 1);
        QCOMPARE(storedTitles(), (Lines{"Z", "A", "Bis", "C"}));
        QCOMPARE(unitfile::readRecord("invio.dat", 2).unit.field(7), std::string("5B"));
    }

    void aSaveOverAUnitChangedSinceItWasLoadedIsRefused()
    {
        startOn({"A", "B"});
        pickWithMouse(0);
        // Another copy saves its own version of unit A meanwhile.
        const std::string theirs = unitBytes("A", "LORO") + unitBytes("B", "COD-B");
        anotherCopySaves(theirs);
        fieldBox<Edit>("classe")->setValue(QStringLiteral("mio"));
        ReportLog log;
        mainWindow()->saveButton()->click();
        QCOMPARE(log.notices().size(), 1);
        QVERIFY(log.notices().first().contains(QStringLiteral("non è stato modificato")));
        QCOMPARE(readFile("invio.dat"), theirs);

        // Once the unit is opened again, a Save stores it, and a second one too.
        pickWithMouse(0);
        QCOMPARE(fieldBox<Edit>("codice_scuola")->value(), QStringLiteral("LORO"));
        fieldBox<Edit>("classe")->setValue(QStringLiteral("mio"));
        mainWindow()->saveButton()->click();
        mainWindow()->titleBox()->setText(QStringLiteral("A"));
        mainWindow()->saveButton()->click();
        QCOMPARE(log.notices().size(), 1);
        QCOMPARE(unitfile::readRecord("invio.dat", 0).unit.field(7), std::string("mio"));
        QCOMPARE(storedTitles(), (Lines{"A", "B"}));
    }

    void aSaveCutShortByACrashIsUndoneBeforeTheTitlesAreListed()
    {
        const std::string whole = catalogueOf({"A", "B"});
        writeProgramFolder(whole);
        {
            // A writer that died half-way through appending unit C.
            const std::string c = unitBytes("C", "COD-C");
            unitfile::AppendJournal journal("invio.dat", static_cast<long long>(whole.size()),
                                            static_cast<long long>(whole.size() + c.size()));
            writeFile("invio.dat", whole + c.substr(0, c.size() / 2));
        }
        windows = std::make_unique<ProgramWindows>();
        QVERIFY(windows->start());
        QCOMPARE(mainWindow()->titleBox()->count(), 2);
        QCOMPARE(readFile("invio.dat"), whole);
        QVERIFY(!std::filesystem::exists("invio.dat.rollback"));
    }
};

ORBELO_GUI_TEST_MAIN(SharedCatalogueTest)
#include "sharedcatalogue_test.moc"
