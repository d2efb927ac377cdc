// Recording units from the windows: New, Save and Software, as their hidden
// buttons and accelerators run them.
#include "checkbox.h"
#include "combobox.h"
#include "edit.h"
#include "guitest.h"
#include "maskedit.h"
#include "memo.h"
#include "programwindows.h"
#include "radiogroup.h"
#include "recordreader.h"
#include "scratchdir.h"
#include "speedbutton.h"

#include <QDate>
#include <QLocale>
#include <QTest>

#include <filesystem>
#ifdef __linux__
#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>
#endif

namespace {

using Lines = std::vector<std::string>;

// Chooses title k without the mouse. The index is set before picked is emitted by hand, so
// whatever answers that signal finds the new index.
void pick(int k)
{
    mainWindow()->titleBox()->setItemIndex(k);
    emit mainWindow()->titleBox()->picked();
}

#ifdef __linux__
// While set, a file opened for writing fails as on a read-only disk.
bool g_readOnlyDisk = false;
#endif

} // namespace

#ifdef __linux__
// Stands in for the C library's open() within the test program, so that a save can be made to fail
// on demand. extern "C" keeps the plain name that callers link to.
extern "C" int open(const char *path, int flags, ...)
{
    // RTLD_NEXT finds the definition after this one in load order; an ordinary lookup could return
    // this function itself and recurse without end.
    static const auto real = reinterpret_cast<int (*)(const char *, int, ...)>(dlsym(RTLD_NEXT, "open"));
    mode_t mode = 0;
    // The third argument is read only if O_CREAT says there is one; fetching an argument that was
    // not passed is undefined behaviour.
    if (flags & O_CREAT) {
        va_list rest;
        va_start(rest, flags);
        mode = static_cast<mode_t>(va_arg(rest, int));
        va_end(rest);
    }
    // The access mode is a masked value and O_RDONLY is 0, so it cannot be tested as a bit.
    // O_WRONLY | O_CREAT masks to O_WRONLY and is refused, while reading still works.
    if (g_readOnlyDisk && (flags & O_ACCMODE) != O_RDONLY) {
        errno = EROFS;
        return -1;
    }
    return real(path, flags, mode);
}
#endif

class RecordingTest : public QObject {
    Q_OBJECT

private:
    void startOn(const std::string &catalogue)
    {
        windows = std::make_unique<ProgramWindows>();
        QVERIFY(windows->startOn(catalogue));
    }

    // Declared before windows because members are destroyed in reverse order: the windows go
    // first, the same order cleanup gives.
    std::unique_ptr<ScratchDir> dir;
    std::unique_ptr<ProgramWindows> windows;

private slots:
    void init() { dir = std::make_unique<ScratchDir>(); }
    void cleanup()
    {
        windows.reset();
        dir.reset();
    }

    // Qt Test pairs this with the slot of the same name without _data and runs that once per row.
    // The date is 7 March 2005, so "07/03/05" has the day first and "3/7/05" the month.
    void shortDatesFollowTheRegionalFormat_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("no regional format") << QLocale::c() << "3/7/05";
        QTest::newRow("Italian") << QLocale(QLocale::Italian, QLocale::Italy) << "07/03/05";
        QTest::newRow("American") << QLocale(QLocale::English, QLocale::UnitedStates) << "3/7/05";
    }

    void shortDatesFollowTheRegionalFormat()
    {
        QFETCH(QLocale, locale);
        QTEST(shortDateText(QDate(2005, 3, 7), locale), "text");
    }

    void newThenSaveAppendsARecordDatedToday()
    {
        const std::string catalogue = recordBytes(sampleFields("Uno"), {"a"});
        startOn(catalogue);
        ReportLog log;
        pick(0);
        mainWindow()->timingBox(0)->setFocus();
        // New must empty the title and its index and set today's date, yet leave the other fields
        // filled, as the school code shows.
        QTest::keyClick(mainWindow()->timingBox(0), Qt::Key_N); // New's accelerator, its button hidden
        // -1 means that no record is to be replaced, so the next Save appends.
        QCOMPARE(mainWindow()->unitToReplace(), -1);
        QCOMPARE(mainWindow()->titleBox()->text(), QString());
        QCOMPARE(mainWindow()->titleBox()->itemIndex(), -1);
        const QString today = shortDateText(QDate::currentDate(), QLocale::system());
        QCOMPARE(fieldBox<Edit>("data_compilazione")->value(), today);
        QCOMPARE(fieldBox<Edit>("codice_scuola")->value(), QStringLiteral("BOEE01200T")); // the rest stays

        mainWindow()->titleBox()->setText(QStringLiteral("Nuova unità"));
        mainWindow()->saveButton()->click();
        QCOMPARE(log.entries.size(), 0);
        QCOMPARE(mainWindow()->titleBox()->count(), 2);
        QCOMPARE(mainWindow()->titleBox()->item(1), QStringLiteral("Nuova unità"));
        QCOMPARE(mainWindow()->titleBox()->itemIndex(), -1);
        QCOMPARE(mainWindow()->titleBox()->text(), QString());
        QCOMPARE(mainWindow()->unitToReplace(), -1);
        // \xE0 is the Windows-1252 byte for the à set above. The expected record differs from
        // "Uno" only in title and date: the rest, narrative included, is carried over from the
        // unit that was on screen.
        Lines fields = sampleFields("Nuova unit\xE0");
        fields[3] = today.toStdString();
        QCOMPARE(readFile("invio.dat"), catalogue + recordBytes(fields, {"a"}));
    }

    void saveAfterAPickReplacesThatRecordInPlace()
    {
        const std::string one = recordBytes(sampleFields("Uno"), {"a"});
        const std::string three = recordBytes(sampleFields("Tre"), {"c"});
        // The middle record is the one replaced, so damage to a neighbour on either side shows up
        // in the byte comparison.
        startOn(one + recordBytes(sampleFields("Due"), {"b"}) + three);
        ReportLog log;
        pick(1);
        setField("classe", "5C");
        setField("processore", "0");
        setField("tavoletta_grafica", "T");
        mainWindow()->saveButton()->click();
        QCOMPARE(log.entries.size(), 0);
        Lines fields = sampleFields("Due");
        fields[6] = "5C";
        fields[26] = "0";
        fields[33] = "T";
        QCOMPARE(readFile("invio.dat"), one + recordBytes(fields, {"b"}) + three);
        QCOMPARE(readFile("temp.tmp"), readFile("invio.dat"));
        // Unlike an append, a replacement keeps its record number, so another Save would replace
        // the same unit.
        QCOMPARE(mainWindow()->unitToReplace(), 1);
        QCOMPARE(mainWindow()->titleBox()->count(), 3);
    }

    void loadingAndSavingUnchangedGivesTheSameBytes()
    {
        Lines odd = sampleFields("  Spazi intorno  ");
        // These bytes include a bare line feed, which must not end the stored line, and 0x81,
        // 0x8D, 0x8F, 0x90 and 0x9D, which Windows-1252 leaves undefined and which must still
        // survive the way into the window and back.
        odd[1] = std::string("a\nb\x01\x1F\x7F\x81\x8D\x8F\x90\x9D\xFF", 12);
        odd[4] = "\x80\x85\x99\xE0\xE8\xE9\xEC\xF2\xF9";
        // Here and in the next field, text that is no plain count must be written back as it
        // stands.
        odd[19] = "12ab";
        odd[24] = "-1";
        odd[39] = std::string(40000, 'L');
        const std::string catalogue = crlf({"", "testa"}) + recordBytes(sampleFields("Uno"), {"a", "", "b"}) +
                                      recordBytes(odd, {"  rientro", "riga\xE0 con \x80", "\xA7 no"}) +
                                      recordBytes(sampleFields("Tre"), {});
        startOn(catalogue);
        for (int k : {0, 1, 2}) {
            pick(k);
            mainWindow()->saveButton()->click();
        }
        // Blank narrative lines are never stored: record 0 loses its one.
        QCOMPARE(readFile("invio.dat"), crlf({"", "testa"}) + recordBytes(sampleFields("Uno"), {"a", "b"}) +
                                            recordBytes(odd, {"  rientro", "riga\xE0 con \x80", "\xA7 no"}) +
                                            recordBytes(sampleFields("Tre"), {}));
    }

    void aLongNarrativeLineIsStoredAsItIsShown()
    {
        // 7 + 60 + 1 + 240 = 308 characters, with a run of 60 that has no space to break at; the
        // box must show this as several rows.
        const std::string longLine = std::string("parola ") + std::string(60, 'x') + " " + [] {
            std::string s;
            for (int i = 0; i < 40; ++i)
                s += "testo ";
            return s;
        }();
        startOn(recordBytes(sampleFields("Lunga"), {longLine}));
        pick(0);
        const QStringList shown = mainWindow()->narrativeBox()->displayedLines();
        QVERIFY(shown.size() >= 2);
        mainWindow()->saveButton()->click();
        const auto r = unitfile::readRecord("invio.dat", 0);
        // Each displayed row becomes a narrative line of its own, so the wrapping is stored with
        // the text, and the second pick below must not wrap it any further.
        QCOMPARE(static_cast<qsizetype>(r.unit.narrative.size()), shown.size());
        pick(0);
        QCOMPARE(mainWindow()->narrativeBox()->displayedLines(), shown);
    }

    void aMaskedValueIsStoredAsTheBoxHoldsIt()
    {
        Lines fields = sampleFields("Maschera");
        fields[12] = "123";
        fields[15] = "4_";
        startOn(recordBytes(fields, {}));
        pick(0);
        mainWindow()->saveButton()->click();
        const auto r = unitfile::readRecord("invio.dat", 0);
        // field() counts from 1 and fields[] from 0, so field(13) is fields[12]: "123" is cut to
        // two places. field(16) is fields[15], whose "4_" comes back with a space for the
        // underscore.
        QCOMPARE(r.unit.field(13), std::string("12"));
        QCOMPARE(r.unit.field(14), std::string("4 "));
        QCOMPARE(r.unit.field(16), std::string("4 "));
    }

    void aBlankTitleSavesNothing()
    {
        const std::string catalogue = recordBytes(sampleFields("Uno"), {"a"});
        startOn(catalogue);
        ReportLog log;
        pick(0);
        mainWindow()->titleBox()->setText(QStringLiteral("   "));
        mainWindow()->saveButton()->click();
        QCOMPARE(readFile("invio.dat"), catalogue);
        QCOMPARE(log.entries.size(), 0);
        // No temporary file either: a title of spaces stops the save before it writes one, and
        // without a notice.
        QVERIFY(!std::filesystem::exists("temp.tmp"));
    }

    void saveBeforeAnyPickAppends()
    {
        const std::string catalogue = recordBytes(sampleFields("Uno"), {"a"});
        startOn(catalogue);
        mainWindow()->titleBox()->setText(QStringLiteral("Da zero"));
        mainWindow()->saveButton()->click();
        QCOMPARE(mainWindow()->titleBox()->count(), 2);
        QCOMPARE(unitfile::readRecord("invio.dat", 1).unit.field(1), std::string("Da zero"));
    }

    void aRecordGoneFromTheFileIsNotOverwritten()
    {
        startOn(recordBytes(sampleFields("Uno"), {"a"}) + recordBytes(sampleFields("Due"), {"b"}));
        pick(1);
        const std::string shorter = recordBytes(sampleFields("Uno"), {"a"});
        // The window still remembers record 1, which the file no longer has. Save must refuse with
        // a notice, neither overwriting record 0 nor appending the unit.
        writeFile("invio.dat", shorter); // changed by another copy meanwhile
        ReportLog log;
        mainWindow()->saveButton()->click();
        QCOMPARE(readFile("invio.dat"), shorter);
        QCOMPARE(log.notices().size(), 1);
        QVERIFY(log.notices().first().contains(QStringLiteral("non è stato modificato")));
        QCOMPARE(mainWindow()->titleBox()->count(), 2); // the list is not rebuilt
    }

    void aWriteFailureIsReportedAndTheListStays()
    {
        startOn(recordBytes(sampleFields("Uno"), {"a"}));
        pick(0);
        // A directory under the file's name makes opening it for writing fail. The file is removed
        // first because the name must be free.
        std::filesystem::remove("invio.dat");
        std::filesystem::create_directory("invio.dat");
        ReportLog log;
        mainWindow()->titleBox()->setText(QStringLiteral("Uno"));
        mainWindow()->newButton()->click();
        mainWindow()->titleBox()->setText(QStringLiteral("Nuova"));
        mainWindow()->saveButton()->click();
        QCOMPARE(log.errors(), QStringList{"File access denied."});
        QCOMPARE(mainWindow()->titleBox()->count(), 1);
    }

    void replacingAnIncompleteUnitClosesItAndSaysSo()
    {
        const std::string first = recordBytes(sampleFields("Uno"), {"a"});
        std::string open = recordBytes(sampleFields("Due"), {"b"});
        open.resize(open.size() - 3); // without its terminator line
        startOn(first + open);
        ReportLog log;
        pick(1); // told that the unit is incomplete
        QCOMPARE(log.notices().size(), 1);
        mainWindow()->saveButton()->click();
        // The first notice came from the pick, so the second is the save's; the file comparison
        // below confirms that the record is now closed.
        QCOMPARE(log.notices().size(), 2);
        QVERIFY2(log.notices().last().contains(QStringLiteral("L'unità sostituita era incompleta nel file invio.dat")),
                 qPrintable(log.notices().last()));
        QCOMPARE(readFile("invio.dat"), first + recordBytes(sampleFields("Due"), {"b"}));
    }

    // The system's words for a read-only disk ("I/O error 19") are put in the
    // program's own.
    void aReadOnlyDiskIsSaidInWords()
    {
#ifndef __linux__
        QSKIP("the read-only disk is made by standing in for open()");
#else
        const std::string catalogue = recordBytes(sampleFields("Uno"), {"a"});
        startOn(catalogue);
        pick(0);
        ReportLog log;
        // Set only round the click: startOn has to write the catalogue before it, and it is
        // cleared ahead of the checks because a failing check returns from the test at once, which
        // would leave later writes refused.
        g_readOnlyDisk = true;
        mainWindow()->saveButton()->click();
        g_readOnlyDisk = false;
        QVERIFY(log.errors().isEmpty());
        QCOMPARE(log.notices().size(), 1);
        QVERIFY2(log.notices().first().startsWith(QStringLiteral(
                     "Il file invio.dat si trova su un disco o in una cartella di sola lettura: non si può salvare.")),
                 qPrintable(log.notices().first()));
        QCOMPARE(readFile("invio.dat"), catalogue);
#endif
    }

    void softwareShowsTheDialogModally()
    {
        startOn(recordBytes(sampleFields("Uno"), {"a"}));
        bool shown = false;
        whenModalShown([&shown](QWidget *dialog) {
            shown = dialog == softwareDialog();
            softwareDialog()->closeButton()->click();
        });
        mainWindow()->softwareButton()->click();
        // Checked without waiting: the action runs from a timer, so shown is true here only if
        // click() stayed in the dialog's event loop until it was closed.
        QVERIFY(shown);
        QVERIFY(!softwareDialog()->isVisible());
    }
};

ORBELO_GUI_TEST_MAIN(RecordingTest)
#include "recording_test.moc"
