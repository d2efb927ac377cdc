// Viewing units: a title pick loads its record into both windows; the
// readme, exit and timing boxes behave as the viewer's users expect.
#include "checkbox.h"
#include "combobox.h"
#include "edit.h"
#include "guitest.h"
#include "maskedit.h"
#include "memo.h"
#include "programwindows.h"
#include "radiogroup.h"
#include "scratchdir.h"
#include "speedbutton.h"

#include <QAbstractItemView>
#include <QTest>

#include <filesystem>

namespace {

using Lines = std::vector<std::string>;

// Starts from the fields sampleFields gives for the title and overwrites the listed ones.
// Positions count from 1, so {2, "X"} replaces fields[1]. When a position is listed twice, the
// later entry wins.
Lines fieldsWith(const std::string &title, std::initializer_list<std::pair<int, std::string>> changes)
{
    Lines fields = sampleFields(title);
    // Position 0 would turn into a huge index after the cast, and at() throws for that as it does
    // for a position past the end, so a mistyped position ends the test instead of changing some
    // other field.
    for (const auto &[position, value] : changes)
        fields.at(static_cast<std::size_t>(position - 1)) = value;
    return fields;
}

} // namespace

// Qt Test runs init before and cleanup after each test function, and again for each row of a _data
// function, so no test sees the files or windows of another. A test first writes a catalogue and
// starts the windows, mostly through startOn, then drives the controls and compares what they
// hold. A ReportLog is set up just before the step whose messages matter.
class ViewerTest : public QObject {
    Q_OBJECT

private:
    // Starts the program on a catalogue holding these bytes.
    void startOn(const std::string &catalogue)
    {
        // cleanup has left this pointer null, so each test begins with newly built windows.
        windows = std::make_unique<ProgramWindows>();
        // QVERIFY leaves by a plain return, so this helper has to return void.
        QVERIFY(windows->startOn(catalogue));
    }

    // k is the zero-based place in the title list, the same number that unitToReplace() gives
    // after the pick.
    void pick(int k) { pickWithMouse(k); }

    std::unique_ptr<ProgramWindows> windows;
    std::unique_ptr<ScratchDir> dir;

private slots:
    void init() { dir = std::make_unique<ScratchDir>(); }

    void cleanup()
    {
        // The windows go before the directory they were started in. Left to the destructor, the
        // order would be the reverse, because members are destroyed from the last declared to the
        // first.
        windows.reset();
        dir.reset();
    }

    void pickingATitleShowsItsWholeUnit()
    {
        // Two lines stand before the first record, a text and a bare terminator, and they must not
        // shift the numbering: "Zero" is still unit 0 and "Due" unit 2. The records differ in
        // chosen fields, so a value read from a neighbouring record would show up in the
        // comparisons.
        startOn(crlf({"prima dei record", "\xA7"}) +
                recordBytes(fieldsWith("Zero", {{2, "RMEE00000A"}}), {"narrazione zero"}) +
                recordBytes(fieldsWith("Uno", {{21, "Lavoro uno"}}), {"n1"}) +
                recordBytes(fieldsWith("Due", {{2, "  BOEE  "},
                                               {22, "Gioca"},
                                               {23, "0"},
                                               {26, "4"},
                                               {31, "F"},
                                               {39, "T"},
                                               {43, "Via Po 3"},
                                               {13, "12"},
                                               {20, "1234"}}),
                            {"prima riga", "", "  terza riga"}));
        ReportLog log;
        pick(2);
        QCOMPARE(mainWindow()->unitToReplace(), 2);
        QCOMPARE(mainWindow()->titleBox()->text(), QStringLiteral("Due"));
        // The blanks on both sides belong to the value and must survive the load.
        QCOMPARE(fieldBox<Edit>("codice_scuola")->value(), QStringLiteral("  BOEE  "));
        // Fields not named among the changes, like this one, hold what sampleFields put there.
        QCOMPARE(fieldBox<Edit>("compilatore")->value(), QStringLiteral("Anna Bianchi"));
        QCOMPARE(fieldBox<ComboBox>("tipologia_handicap")->text(), QStringLiteral("Motorio"));
        QCOMPARE(fieldBox<ComboBox>("abilita")->text(), QStringLiteral("Lettura della parola"));
        QCOMPARE(fieldBox<MaskEdit>("giornaliera_ore")->value(), QStringLiteral("12"));
        QCOMPARE(fieldBox<MaskEdit>("giorni_totali")->value(), QStringLiteral(" 20"));
        QCOMPARE(fieldBox<MaskEdit>("ore_totali")->value(), QStringLiteral("1234"));
        QCOMPARE(fieldBox<Edit>("lavoro")->value(), QStringLiteral("Cartellone"));
        // The empty line and the leading blanks of the third line are part of the narrative.
        QCOMPARE(mainWindow()->narrativeBox()->displayedLines(), QStringList({"prima riga", "", "  terza riga"}));
        QCOMPARE(fieldBox<Edit>("nome_prodotto")->value(), QStringLiteral("Gioca"));
        QCOMPARE(fieldBox<RadioGroup>("autoprodotto")->itemIndex(), 0);
        QCOMPARE(fieldBox<RadioGroup>("memoria_ram")->itemIndex(), 4);
        QCOMPARE(fieldBox<RadioGroup>("lingua")->itemIndex(), 0);
        QVERIFY(!fieldBox<CheckBox>("scheda_audio")->ticked());
        QVERIFY(fieldBox<CheckBox>("sintesi_vocale")->ticked());
        QVERIFY(fieldBox<CheckBox>("microfono")->ticked());
        QCOMPARE(fieldBox<Edit>("indirizzo")->value(), QStringLiteral("Via Po 3"));
        QCOMPARE(fieldBox<Edit>("costo")->value(), QStringLiteral("L. 90.000"));
        // The pick fills the software dialog's boxes while that dialog stays hidden.
        QVERIFY(!softwareDialog()->isVisible());
        QCOMPARE(log.entries.size(), 0);

        // Going back from unit 2 to unit 0 shows that a pick does not depend on reading onwards
        // from the last one, and that the new narrative replaces the old lines instead of
        // following them.
        pick(0);
        QCOMPARE(mainWindow()->unitToReplace(), 0);
        QCOMPARE(fieldBox<Edit>("codice_scuola")->value(), QStringLiteral("RMEE00000A"));
        QCOMPARE(mainWindow()->narrativeBox()->displayedLines(), QStringList{"narrazione zero"});
    }

    void arrowKeysOnTheTitleBoxShowEachUnit()
    {
        startOn(recordBytes(fieldsWith("A", {{5, "Primo"}}), {}) + recordBytes(fieldsWith("B", {{5, "Secondo"}}), {}));
        mainWindow()->titleBox()->setFocus();
        // Nothing is picked after the start, so the first Down lands on entry 0 and the second on
        // entry 1.
        QTest::keyClick(mainWindow()->titleBox(), Qt::Key_Down);
        QCOMPARE(mainWindow()->unitToReplace(), 0);
        QCOMPARE(fieldBox<Edit>("compilatore")->value(), QStringLiteral("Primo"));
        QTest::keyClick(mainWindow()->titleBox(), Qt::Key_Down);
        QCOMPARE(mainWindow()->unitToReplace(), 1);
        QCOMPARE(fieldBox<Edit>("compilatore")->value(), QStringLiteral("Secondo"));
        // Loading a unit must not take the focus away, or the next arrow key would go to another
        // control.
        QCOMPARE(QApplication::focusWidget(), mainWindow()->titleBox());
    }

    void fieldLinesAreAppliedAsTheirEncodingSays_data()
    {
        // Each row puts raw bytes into one field, given by its position from 1, and names the
        // control by its object name together with the value it should then hold.
        QTest::addColumn<int>("position");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QVariant>("shown");
        // A flag ticks its box for exactly "T"; a lower case letter or a trailing blank leaves it
        // unticked.
        QTest::newRow("flag T") << 31 << QByteArray("T") << "cbess" << QVariant(true);
        QTest::newRow("flag lower t") << 31 << QByteArray("t") << "cbess" << QVariant(false);
        QTest::newRow("flag T space") << 31 << QByteArray("T ") << "cbess" << QVariant(false);
        // Numbers outside the options are clamped instead of refused: with three options 7 and 3
        // both give index 2, and -5 gives -1, which means no choice.
        QTest::newRow("option past the last") << 27 << QByteArray("7") << "rgcpu" << QVariant(2);
        QTest::newRow("option one past the last") << 27 << QByteArray("3") << "rgcpu" << QVariant(2);
        QTest::newRow("option below -1") << 27 << QByteArray("-5") << "rgcpu" << QVariant(-1);
        QTest::newRow("option -1") << 25 << QByteArray("-1") << "rglin" << QVariant(-1);
        // A leading "$" marks a hexadecimal number, and blanks before a number are accepted.
        QTest::newRow("option hex") << 28 << QByteArray("$3") << "rgos" << QVariant(3);
        QTest::newRow("option spaces first") << 29 << QByteArray("  1") << "rgcat" << QVariant(1);
        // A masked box has a fixed number of positions: "123" is cut to "12" in two, "_4" reads
        // back with a blank for the underscore, and "ab" is filled up to four with blanks.
        QTest::newRow("masked cut") << 13 << QByteArray("123") << "mesgh" << QVariant(QStringLiteral("12"));
        QTest::newRow("masked underscore") << 17 << QByteArray("_4") << "mesmh" << QVariant(QStringLiteral(" 4"));
        QTest::newRow("masked letters") << 20 << QByteArray("ab") << "metl" << QVariant(QStringLiteral("ab  "));
        // The bytes are read as Windows-1252, where 0xF2 is "ò" and 0x80 is the euro sign; in
        // Latin-1 0x80 would be a control character.
        QTest::newRow("text accents") << 5 << QByteArray("Niccol\xF2 \x80") << "Edit4"
                                      << QVariant(QString::fromUtf8("Niccolò €"));
        QTest::newRow("text untrimmed") << 40 << QByteArray("  Sole  ") << "distributore"
                                        << QVariant(QStringLiteral("  Sole  "));
    }

    void fieldLinesAreAppliedAsTheirEncodingSays()
    {
        QFETCH(int, position);
        QFETCH(QByteArray, line);
        QFETCH(QString, control);
        QFETCH(QVariant, shown);
        startOn(recordBytes(fieldsWith("X", {{position, line.toStdString()}}), {}));
        ReportLog log;
        // Setting the index from code raises no pick, so the load has to be called for explicitly.
        mainWindow()->titleBox()->setItemIndex(0);
        mainWindow()->showPickedUnit();
        QCOMPARE(log.entries.size(), 0);
        // The control may sit in either window, so the main window is searched first and the
        // software dialog second.
        QWidget *w = mainWindow()->findChild<QWidget *>(control);
        if (!w)
            w = softwareDialog()->findChild<QWidget *>(control);
        QVERIFY(w);
        // The last branch casts without a check, so a row may name a check box, a radio group, a
        // masked box or an Edit, and no other kind of control.
        if (auto *check = qobject_cast<CheckBox *>(w))
            QCOMPARE(QVariant(check->ticked()), shown);
        else if (auto *group = qobject_cast<RadioGroup *>(w))
            QCOMPARE(QVariant(group->itemIndex()), shown);
        else if (auto *mask = qobject_cast<MaskEdit *>(w))
            QCOMPARE(QVariant(mask->value()), shown);
        else
            QCOMPARE(QVariant(static_cast<Edit *>(w)->value()), shown);
    }

    void theDailyMinutesComeFromTheirSecondLine()
    {
        // Positions 14 and 16 hold different minutes, "10" and "45". The box has to show 45, so
        // the later line wins, while position 15 between them goes to the weekly hours.
        startOn(recordBytes(fieldsWith("X", {{14, "10"}, {15, " 3"}, {16, "45"}}), {}));
        // A value that no record contains is put in beforehand; finding 99 again after the load
        // proves that the load leaves this box alone.
        child<MaskEdit>(mainWindow(), "messm")->setValue(QStringLiteral("99"));
        mainWindow()->titleBox()->setItemIndex(0);
        mainWindow()->showPickedUnit();
        QCOMPARE(fieldBox<MaskEdit>("giornaliera_minuti")->value(), QStringLiteral("45"));
        QCOMPARE(fieldBox<MaskEdit>("settimanale_ore")->value(), QStringLiteral(" 3"));
        QCOMPARE(child<MaskEdit>(mainWindow(), "messm")->value(), QStringLiteral("99"));
    }

    void theNarrativeEndsAtTheBareTerminatorOnly()
    {
        // A terminator with blanks around it does not end the narrative, since "due" after it is
        // still read. That line itself is not displayed, so three stored lines give two shown
        // ones.
        startOn(recordBytes(sampleFields("A"), {"uno", "  \xA7  ", "due"}) + recordBytes(sampleFields("B"), {"b"}));
        mainWindow()->titleBox()->setItemIndex(0);
        mainWindow()->showPickedUnit();
        QCOMPARE(mainWindow()->narrativeBox()->displayedLines(), QStringList({"uno", "due"}));
    }

    void aMissingTerminatorPullsTheNextRecordIn()
    {
        std::string first = recordBytes(sampleFields("A"), {"a"});
        // The last three bytes are the terminator and its line end, so record A now runs straight
        // into record B.
        first.resize(first.size() - 3);
        startOn(first + recordBytes(sampleFields("B"), {"b"}));
        mainWindow()->titleBox()->setItemIndex(0);
        mainWindow()->showPickedUnit();
        const QStringList lines = mainWindow()->narrativeBox()->displayedLines();
        // The count is 1 line of A's narrative, 1 opening line "ç" of record B, its 43 fields and
        // 1 line of B's narrative, 46 in all. Reading stops at B's terminator.
        QCOMPARE(lines.size(), 46);
        QCOMPARE(lines.at(1), QString::fromUtf8("ç"));
        QCOMPARE(lines.at(2), QStringLiteral("B"));
        QCOMPARE(lines.last(), QStringLiteral("b"));
    }

    void optionLinesThatAreNoNumbersStopTheLoad_data()
    {
        // Each row is a text that the number field must refuse. 2147483648 is one more than a
        // signed 32-bit integer holds, and a sign before "$" is not accepted. A trailing blank is
        // refused although leading blanks are allowed.
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("trailing space") << QByteArray("1 ");
        QTest::newRow("letters") << QByteArray("uno");
        QTest::newRow("too large") << QByteArray("2147483648");
        QTest::newRow("hex too large") << QByteArray("$1FFFFFFFF");
        QTest::newRow("signed hex") << QByteArray("-$1");
        QTest::newRow("accent") << QByteArray("\xE8");
    }

    void optionLinesThatAreNoNumbersStopTheLoad()
    {
        QFETCH(QByteArray, line);
        // The bad line stands at position 23, between two text fields, so the test can tell what
        // was applied before the stop from what was not reached.
        startOn(
            recordBytes(fieldsWith("X", {{22, "Nuovo nome"}, {23, line.toStdString()}, {24, "Nuovo autore"}}), {"n"}));
        // These values are set by hand so that the checks below can tell a control that was reset
        // from one that was never touched.
        fieldBox<Edit>("autore")->setValue(QStringLiteral("prima"));
        fieldBox<CheckBox>("stampante")->setTicked(true);
        fieldBox<RadioGroup>("supporto")->setItemIndex(1);
        mainWindow()->narrativeBox()->setLines({QStringLiteral("vecchia")});
        ReportLog log;
        pick(0);
        // The message quotes the line as it was read, so an empty line gives two quotes with
        // nothing between them.
        QCOMPARE(log.errors(),
                 QStringList{QStringLiteral("'%1' is not a valid integer value.").arg(QString::fromLatin1(line))});
        // The unit counts as picked even though its load broke off.
        QCOMPARE(mainWindow()->unitToReplace(), 0);
        QCOMPARE(fieldBox<Edit>("nome_prodotto")->value(), QStringLiteral("Nuovo nome")); // before: applied
        QCOMPARE(fieldBox<Edit>("autore")->value(), QStringLiteral("prima"));             // after: untouched
        QVERIFY(!fieldBox<CheckBox>("stampante")->ticked());                              // the reset came first
        QCOMPARE(fieldBox<RadioGroup>("supporto")->itemIndex(), 0);
        // The narrative comes after the fields, so the old text is still there.
        QCOMPARE(mainWindow()->narrativeBox()->displayedLines(), QStringList{"vecchia"});
    }

    void aRecordNoLongerInTheFileChangesNothing()
    {
        startOn(recordBytes(sampleFields("A"), {"a"}) + recordBytes(sampleFields("B"), {"b"}));
        pick(0);
        // These stand for changes the user has not saved. The record has to be found before
        // anything is reset, or the failed pick would wipe them.
        fieldBox<CheckBox>("scheda_audio")->setTicked(true);
        fieldBox<Edit>("codice_scuola")->setValue(QStringLiteral("shown"));
        // Another copy of the program rewrote the catalogue meanwhile.
        writeFile("invio.dat", recordBytes(sampleFields("A"), {"a"}));
        ReportLog log;
        pick(1);
        QCOMPARE(log.errors(), QStringList());
        // The user gets a notice and not an error, and just one.
        QCOMPARE(log.notices().size(), 1);
        QVERIFY(log.notices().first().contains(QStringLiteral("è stato cambiato da un'altra copia")));
        QCOMPARE(mainWindow()->titleBox()->count(), 1); // the list was brought up to date
        QCOMPARE(fieldBox<Edit>("codice_scuola")->value(), QStringLiteral("shown"));
        QVERIFY(fieldBox<CheckBox>("scheda_audio")->ticked());
        QCOMPARE(mainWindow()->narrativeBox()->displayedLines(), QStringList{"a"});
    }

    void anIncompleteRecordIsShownAsFarAsItGoes()
    {
        std::string bytes = recordBytes(fieldsWith("A", {{2, "CODICE"}}), {"riga uno", "riga due"});
        // Cutting three bytes removes the terminator and its line end, so the file ends directly
        // after the last narrative line. With no record following, the end of the file closes the
        // narrative and a notice tells the user.
        startOn(bytes.substr(0, bytes.size() - 3));
        ReportLog log;
        pick(0);
        QCOMPARE(fieldBox<Edit>("codice_scuola")->value(), QStringLiteral("CODICE"));
        QCOMPARE(mainWindow()->narrativeBox()->displayedLines(), QStringList({"riga uno", "riga due"}));
        QCOMPARE(log.notices().size(), 1);
        QVERIFY(log.notices().first().contains(QStringLiteral("incompleta")));
        QCOMPARE(log.errors(), QStringList());
    }

    void aCatalogueGoneSinceStartUpIsReported()
    {
        startOn(recordBytes(sampleFields("A"), {"a"}));
        // The titles were listed at the start, so one can still be picked once the file is gone.
        std::filesystem::remove("invio.dat");
        ReportLog log;
        pick(0);
        QCOMPARE(log.errors(), QStringList{"File not found."});
        QVERIFY(mainWindow()->isVisible());
    }

    void everyUnitOfTheSampleCatalogueCanBeShown()
    {
        // The examples are copied under their bare file names into the current directory, so the
        // program works on copies.
        for (const auto &entry : std::filesystem::directory_iterator(ORBELO_EXAMPLES_DIR))
            std::filesystem::copy(entry.path(), entry.path().filename());
        windows = std::make_unique<ProgramWindows>();
        // The log is set up before the start, so a message raised while starting would fail the
        // last check too.
        ReportLog log;
        QVERIFY(windows->start());
        // This is the number of units in the example catalogue; changing the examples means
        // changing it here.
        QCOMPARE(mainWindow()->titleBox()->count(), 9);
        for (int k = 0; k < mainWindow()->titleBox()->count(); ++k) {
            pick(k);
            QCOMPARE(mainWindow()->titleBox()->text(), mainWindow()->titleBox()->item(k));
            QVERIFY(mainWindow()->narrativeBox()->lineCount() >= 2);
            QVERIFY(!fieldBox<Edit>("nome_prodotto")->value().isEmpty());
        }
        QCOMPARE(log.entries.size(), 0);
        QVERIFY(!readmeDialog()->textBox()->displayedLines().isEmpty());
    }

    // ---- the other viewing commands --------------------------------------

    void timingBoxesAlwaysEndUnticked()
    {
        startOn(recordBytes(sampleFields("A"), {}));
        for (CheckBox *box : {mainWindow()->timingBox(0), mainWindow()->timingBox(1), mainWindow()->timingBox(2)}) {
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 7, box->height() / 2));
            // All three boxes are checked after each click, since a click on one could also leave
            // another ticked.
            QVERIFY(!mainWindow()->timingBox(0)->ticked());
            QVERIFY(!mainWindow()->timingBox(1)->ticked());
            QVERIFY(!mainWindow()->timingBox(2)->ticked());
            // The space bar is a second way to tick a box and must end the same way.
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Space);
            QVERIFY(!box->ticked());
        }
    }

    void readmeOpensFromAnywhereWithAltL()
    {
        startOn(recordBytes(sampleFields("A"), {}));
        // One control of each kind is tried, because text boxes, lists and check boxes each handle
        // keys in their own way before a shortcut gets its turn.
        for (QWidget *focus :
             {static_cast<QWidget *>(fieldBox<Edit>("codice_scuola")),
              static_cast<QWidget *>(mainWindow()->timingBox(1)), static_cast<QWidget *>(mainWindow()->narrativeBox()),
              static_cast<QWidget *>(mainWindow()->titleBox())}) {
            focus->setFocus();
            bool opened = false;
            // This has to be arranged before the key is sent: the dialog is modal, so keyClick
            // does not return until something closes it.
            whenModalShown([&opened](QWidget *dialog) {
                opened = dialog == readmeDialog();
                dialog->close();
            });
            QTest::keyClick(focus, Qt::Key_L, Qt::AltModifier);
            QVERIFY2(opened, qPrintable(focus->objectName()));
            // Closing the dialog may leave the main window inactive for a moment, and the next
            // round needs it active to move the focus.
            mainWindow()->activateWindow();
            QTRY_VERIFY(mainWindow()->isActiveWindow());
        }
        // The bare letter works where no text is typed.
        mainWindow()->timingBox(0)->setFocus();
        bool opened = false;
        whenModalShown([&opened](QWidget *dialog) {
            opened = true;
            dialog->close();
        });
        QTest::keyClick(mainWindow()->timingBox(0), Qt::Key_L);
        QVERIFY(opened);
    }

    void exitClosesTheWindowAndWritesNothing()
    {
        const std::string catalogue = recordBytes(sampleFields("A"), {"a"});
        startOn(catalogue);
        // A unit is loaded first, so that leaving with filled boxes is what gets tested.
        pick(0);
        mainWindow()->titleBox()->setFocus();
        QTest::keyClick(mainWindow()->titleBox(), Qt::Key_E, Qt::AltModifier);
        QVERIFY(!mainWindow()->isVisible());
        // The catalogue must be the same byte for byte, and no temporary file may be left next to
        // it.
        QCOMPARE(readFile("invio.dat"), catalogue);
        QVERIFY(!std::filesystem::exists("temp.tmp"));
    }
};

// The class with Q_OBJECT is defined in a source file, so its generated moc code has to be
// included at the end of that same file.
ORBELO_GUI_TEST_MAIN(ViewerTest)
#include "viewer_test.moc"
