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
#include "startup.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

// A catalogue folder with all eight files, the catalogue holding three units.
void writeCatalogueFolder()
{
    // "Due" has no narrative, and the readme has an empty and an indented line, so that the tests
    // see whether these come through unchanged.
    writeProgramFolder(recordBytes(sampleFields("Uno"), {"a"}) + recordBytes(sampleFields("Due"), {}) +
                           recordBytes(sampleFields("Tre"), {"c"}),
                       crlf({"Istruzioni", "", "  rientrata"}));
}

// A catalogue folder of that name made inside the current folder.
void writeCatalogueFolderIn(const QString &name)
{
    // writeCatalogueFolder writes into the current folder, so this steps into the new one and back
    // again. The caller's relative paths keep their meaning.
    const QString here = QDir::currentPath();
    QDir().mkdir(name);
    QDir::setCurrent(name);
    writeCatalogueFolder();
    QDir::setCurrent(here);
}

QString absolute(const QString &name)
{
    // canonicalPath resolves symbolic links, so two ways of reaching one folder compare equal. It
    // gives an empty string for a folder that does not exist, so the folder has to be made before
    // this is called.
    return QDir(name).canonicalPath();
}

// Answers the folder choosers the program opens, one answer each, as a user
// at the keyboard does: a folder typed and Enter, or Escape for an empty
// answer. Keeps the folder each chooser opened at.
class ChooserAnswers : public QObject {
public:
    // A chooser runs its own event loop and holds up the test that caused it to open. The answers
    // therefore come from a timer, which goes on firing inside that loop. The object has to exist
    // before the call that opens the chooser.
    explicit ChooserAnswers(QStringList answers) : m_answers(std::move(answers))
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, &ChooserAnswers::answer);
        m_timer.start();
    }

    // Canonical paths in the order the choosers opened, one for each chooser answered; an empty
    // list shows that none was.
    QStringList openedAt;
    QStringList titles;

private:
    void answer()
    {
        auto *chooser = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // A chooser may still be up when the next tick comes 20 ms later. Without the mark it
        // would use up the answer meant for the one after it.
        if (!chooser || !chooser->isVisible() || chooser->property("answered").toBool() || m_answers.isEmpty())
            return;
        chooser->setProperty("answered", true);
        openedAt.append(chooser->directory().canonicalPath());
        titles.append(chooser->windowTitle());
        const QString folder = m_answers.takeFirst();
        // "fileNameEdit" is the name of the line edit inside Qt's own file dialog. Should it not
        // be found, Escape still closes the chooser, so that the test fails on its comparisons and
        // does not hang.
        auto *typed = chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (folder.isEmpty() || !typed) {
            QTest::keyClick(chooser, Qt::Key_Escape);
            return;
        }
        typed->setFocus();
        typed->setText(folder);
        QTest::keyClick(typed, Qt::Key_Return);
    }

    // Used up from the front. A chooser that opens after the last answer is left alone.
    QStringList m_answers;
    QTimer m_timer;
};

QString lastFolder()
{
    // A new QSettings each time, so the value is the one stored now. A key never written gives an
    // empty string.
    return QSettings(QStringLiteral("Orbelo"), QStringLiteral("Orbelo")).value(startup::lastFolderKey()).toString();
}

void setLastFolder(const QString &folder)
{
    // The temporary object ends with this statement, and its destructor writes the value out
    // before the program code under test looks for it.
    QSettings(QStringLiteral("Orbelo"), QStringLiteral("Orbelo")).setValue(startup::lastFolderKey(), folder);
}

} // namespace

// Each test makes its own ScratchDir and, where it needs them, its own windows. The folder is
// declared first, so the windows are destroyed before it. The settings last for the whole run: a
// folder stored by one test is still there in the next, and a test that depends on the last folder
// sets it first.
class StartupTest : public QObject {
    Q_OBJECT

    // The settings of these tests, apart from the user's.
    QTemporaryDir m_settings;

private slots:
    // Runs once before the other tests. setPath does not affect QSettings objects that already
    // exist, so both formats are moved to the temporary folder before a test can make one.
    void initTestCase()
    {
        QVERIFY(m_settings.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
    }

    // ---- the catalogue folder ---------------------------------------------

    void withoutADisplayTheProgramSaysWhatToDo_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no argument") << QStringList{};
        // A good argument makes no difference: without a display the program has to end with the
        // same message.
        QTest::newRow("a catalogue folder") << QStringList{QStringLiteral(ORBELO_EXAMPLES_DIR)};
    }

    void withoutADisplayTheProgramSaysWhatToDo()
    {
        QFETCH(QStringList, arguments);
        // The program runs as a process of its own, since this one already has its application
        // object and its display.
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // QT_QPA_PLATFORM goes too, because a value such as "offscreen" inherited from the test
        // run would let the program start without any display.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(ORBELO), arguments);
        QVERIFY(program.waitForFinished(30000));
        // Ended by itself, not aborted by Qt.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), startup::kNoDisplay);
        // Reading takes the bytes out of the process's buffer, so the text is kept for the
        // comparisons below. Every part has to be in it, the Italian and the English sentence
        // both.
        const QString said = QString::fromUtf8(program.readAllStandardError());
        for (const char *part :
             {"non c'è uno schermo", "there is no display", "DISPLAY", "WAYLAND_DISPLAY", "Xvfb", "html --out"})
            QVERIFY2(said.contains(QString::fromUtf8(part)), qPrintable(said));
        QCOMPARE(program.readAllStandardOutput(), QByteArray());
    }

    void helpNeedsNoDisplay()
    {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(ORBELO), {QStringLiteral("--help")});
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitCode(), 0);
        // Help that was asked for goes to standard output with status 0, while the message about
        // the missing display goes to standard error with a status of its own.
        QVERIFY(program.readAllStandardOutput().startsWith("uso: orbelo [CARTELLA|FILE]"));
    }

    void theArgumentNamesTheCatalogue_data()
    {
        QTest::addColumn<QString>("argument");
        // The name the catalogue file bears in the folder. Where it is not "invio.dat", the test
        // renames the file before it passes the argument.
        QTest::addColumn<QString>("catalogueName");
        QTest::newRow("a folder") << QStringLiteral("cat") << QStringLiteral("invio.dat");
        QTest::newRow("a folder, ended by a slash") << QStringLiteral("cat/") << QStringLiteral("invio.dat");
        QTest::newRow("the catalogue file") << QStringLiteral("cat/invio.dat") << QStringLiteral("invio.dat");
        QTest::newRow("the catalogue in capitals") << QStringLiteral("cat/INVIO.DAT") << QStringLiteral("INVIO.DAT");
        // The argument names only the folder here, so the program has to find the file itself,
        // whatever the case of its letters.
        QTest::newRow("a folder holding INVIO.DAT") << QStringLiteral("cat") << QStringLiteral("INVIO.DAT");
    }

    void theArgumentNamesTheCatalogue()
    {
        QFETCH(QString, argument);
        QFETCH(QString, catalogueName);
        ScratchDir dir;
        writeCatalogueFolderIn(QStringLiteral("cat"));
        if (catalogueName != QStringLiteral("invio.dat"))
            QVERIFY(QDir(QStringLiteral("cat")).rename(QStringLiteral("invio.dat"), catalogueName));
        const QString expected = absolute(QStringLiteral("cat"));
        // Each argument is given twice, relative and absolute. The current folder is set anew for
        // each pass because the relative form is resolved against it.
        for (const QString &given : {argument, QDir::current().absoluteFilePath(argument)}) {
            QDir::setCurrent(QString::fromStdString(dir.path().string()));
            ReportLog log;
            int status = -1;
            QString folder;
            QVERIFY(startup::findCatalogueFolder({given}, folder, status));
            QCOMPARE(folder, expected);
            // The program works on the folder from where it was started.
            QCOMPARE(QDir::current().canonicalPath(), absolute(QStringLiteral(".")));
            QCOMPARE(log.entries.size(), 0);
            QCOMPARE(lastFolder(), folder);
        }
        ReportLog log;
        // The current folder is still the scratch folder and not "cat", so the windows can find
        // the files only through the folder they are given.
        ProgramWindows windows(expected);
        QVERIFY(windows.start());
        QCOMPARE(log.entries.size(), 0);
        QCOMPARE(mainWindow()->titleBox()->count(), 3);
        // The readme is the folder's, and a save lands in the folder's catalogue.
        QVERIFY(!readmeDialog()->textBox()->document()->isEmpty());
        // No unit was picked, so a save under a new title appends: the list goes from 3 to 4 and
        // the catalogue grows. A save that went by the current folder would leave an "invio.dat"
        // in the scratch folder, which the last line rules out.
        const std::string before = readFile("cat/" + catalogueName.toStdString());
        mainWindow()->titleBox()->setText(QStringLiteral("Nuova"));
        mainWindow()->save();
        QCOMPARE(log.entries.size(), 0);
        QCOMPARE(mainWindow()->titleBox()->count(), 4);
        QVERIFY(readFile("cat/" + catalogueName.toStdString()).size() > before.size());
        QVERIFY(!std::filesystem::exists("invio.dat"));
    }

    void aWrongArgumentIsRefused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // A piece of the notice expected. It tells the reasons for refusal apart, so that a row
        // cannot pass by being refused for another reason.
        QTest::addColumn<QString>("named");
        QTest::newRow("nothing there") << QStringList{"manca"} << QStringLiteral("manca");
        QTest::newRow("another file") << QStringList{"cat/area.dat"} << QStringLiteral("cat/area.dat");
        QTest::newRow("two folders") << QStringList{"cat", "cat"} << QStringLiteral("al più un argomento");
        QTest::newRow("INVIO.DAT beside invio.dat") << QStringList{"cat/INVIO.DAT"} << QStringLiteral("rinominare");
    }

    void aWrongArgumentIsRefused()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, named);
        ScratchDir dir;
        writeCatalogueFolderIn(QStringLiteral("cat"));
        // Both spellings now lie in "cat" for every row, but only the last row names one of them.
        writeFile("cat/INVIO.DAT", "");
        // This folder need not exist. It is a mark that shows whether a refused argument touched
        // the stored folder.
        setLastFolder(QStringLiteral("/prima"));
        const QString here = QDir::currentPath();
        ReportLog log;
        int status = -1;
        QString folder;
        QVERIFY(!startup::findCatalogueFolder(arguments, folder, status));
        QCOMPARE(status, startup::kBadCommandLine);
        QCOMPARE(log.notices().size(), 1);
        QVERIFY2(log.notices().first().contains(named), qPrintable(log.notices().first()));
        QCOMPARE(lastFolder(), QStringLiteral("/prima"));
        QCOMPARE(folder, QString());
        QCOMPARE(QDir::currentPath(), here);
    }

    void aFolderHoldingTheCatalogueIsUsedWithoutAsking()
    {
        ScratchDir dir;
        writeCatalogueFolder();
        std::filesystem::rename("invio.dat", "Invio.Dat");
        // No chooser is expected. Should one open all the same, this Escape closes it, and
        // openedAt shows it where the test would otherwise hang.
        ChooserAnswers answers({QString()});
        int status = -1;
        QString folder;
        QVERIFY(startup::findCatalogueFolder({}, folder, status));
        QCOMPARE(answers.openedAt, QStringList());
        QCOMPARE(folder, absolute(QStringLiteral(".")));
        QCOMPARE(lastFolder(), folder);
    }

    void withoutTheCatalogueHereTheChooserOpensAtTheLastFolder()
    {
        ScratchDir dir;
        // The sample catalogue, as the menu entry finds it.
        QDir().mkdir(QStringLiteral("esempio"));
        for (const auto &entry : std::filesystem::directory_iterator(ORBELO_EXAMPLES_DIR))
            std::filesystem::copy(entry.path(), std::filesystem::path("esempio") / entry.path().filename());
        // The last folder exists but holds no catalogue, so the chooser has to open there and the
        // program cannot simply use it.
        QDir().mkdir(QStringLiteral("prima"));
        const QString prima = absolute(QStringLiteral("prima"));
        const QString esempio = absolute(QStringLiteral("esempio"));
        setLastFolder(prima);
        ReportLog log;
        ChooserAnswers answers({esempio});
        int status = -1;
        QString folder;
        QVERIFY(startup::findCatalogueFolder({}, folder, status));
        QCOMPARE(answers.openedAt, QStringList{prima});
        QVERIFY(answers.titles.first().contains(QStringLiteral("scegliere la cartella")));
        QCOMPARE(folder, esempio);
        QCOMPARE(lastFolder(), folder);
        ProgramWindows windows(folder);
        QVERIFY(windows.start());
        // The start has to raise no notice, which also shows that the sample folder holds all the
        // files the program requires.
        QCOMPARE(log.entries.size(), 0);
        QVERIFY(mainWindow()->titleBox()->count() > 0);
        QVERIFY(mainWindow()->isVisible());
    }

    void aChosenFolderWithoutTheCatalogueIsAskedForAgain()
    {
        ScratchDir dir;
        QDir().mkdir(QStringLiteral("vuota"));
        writeCatalogueFolderIn(QStringLiteral("cat"));
        // A last folder that is gone opens the chooser at the home folder.
        setLastFolder(absolute(QStringLiteral(".")) + QStringLiteral("/sparita"));
        const QString vuota = absolute(QStringLiteral("vuota"));
        const QString cat = absolute(QStringLiteral("cat"));
        ReportLog log;
        ChooserAnswers answers({vuota, cat});
        int status = -1;
        QString folder;
        QVERIFY(startup::findCatalogueFolder({}, folder, status));
        // The first chooser falls back to the home folder. The second opens at the folder just
        // refused, so the user goes on from there.
        QCOMPARE(answers.openedAt, (QStringList{QDir::home().canonicalPath(), vuota}));
        QCOMPARE(log.notices().size(), 1);
        QVERIFY(log.notices().first().contains(vuota));
        QCOMPARE(folder, cat);
    }

    void cancellingTheChooserEndsTheProgram()
    {
        ScratchDir dir;
        QDir().mkdir(QStringLiteral("prima"));
        setLastFolder(absolute(QStringLiteral("prima")));
        const QString here = QDir::currentPath();
        ReportLog log;
        ChooserAnswers answers({QString()});
        int status = -1;
        QString folder;
        QVERIFY(!startup::findCatalogueFolder({}, folder, status));
        // Cancelling is a choice and not an error, so the status is 0 where a wrong argument gives
        // kBadCommandLine. One chooser opened, no notice appeared and the stored folder is still
        // the old one.
        QCOMPARE(status, 0);
        QCOMPARE(answers.openedAt.size(), 1);
        QCOMPARE(log.entries.size(), 0);
        QCOMPARE(QDir::currentPath(), here);
        QCOMPARE(lastFolder(), absolute(QStringLiteral("prima")));
    }

    void aFolderWithTheCatalogueButNotTheOtherFilesEndsAsBefore()
    {
        ScratchDir dir;
        writeCatalogueFolderIn(QStringLiteral("cat"));
        std::filesystem::remove("cat/strum.dat");
        ReportLog log;
        int status = -1;
        QString folder;
        // Finding the folder asks only for the catalogue, so this succeeds without strum.dat. The
        // other files are looked for when the windows start.
        QVERIFY(startup::findCatalogueFolder({QStringLiteral("cat")}, folder, status));
        ProgramWindows windows(folder);
        // start() gives true even when files are missing. The notice and the main window that
        // stays hidden are what show the failure.
        QVERIFY(windows.start());
        QCOMPARE(log.notices().size(), 1);
        QVERIFY(log.notices().first().contains(QStringLiteral("strum.dat")));
        QVERIFY(!mainWindow()->isVisible());
    }

    // ---- the windows --------------------------------------------------------

    void startsWithTheTitlesAndEmptyLists()
    {
        ScratchDir dir;
        writeCatalogueFolder();
        ReportLog log;
        ProgramWindows windows;
        // Set before the start to show that emptying a list takes away its entries and leaves the
        // text typed in the box.
        fieldBox<ComboBox>("area")->setText(QStringLiteral("kept"));
        QVERIFY(windows.start());
        QVERIFY(mainWindow()->isVisible());
        QCOMPARE(log.entries.size(), 0);
        QCOMPARE(mainWindow()->titleBox()->count(), 3);
        QCOMPARE(mainWindow()->titleBox()->item(2), QStringLiteral("Tre"));
        QCOMPARE(mainWindow()->titleBox()->text(), QString());
        QCOMPARE(mainWindow()->titleBox()->itemIndex(), -1);
        for (ComboBox *box :
             {fieldBox<ComboBox>("tipologia_handicap"), fieldBox<ComboBox>("area"), fieldBox<ComboBox>("abilita"),
              fieldBox<ComboBox>("spazio"), fieldBox<ComboBox>("strumenti"), fieldBox<ComboBox>("modalita")})
            QCOMPARE(box->count(), 0);
        QCOMPARE(fieldBox<ComboBox>("area")->text(), QStringLiteral("kept"));
        QCOMPARE(QApplication::focusWidget(), mainWindow()->titleBox());
        QCOMPARE(readmeDialog()->textBox()->displayedLines(), QStringList({"Istruzioni", "", "  rientrata"}));
        // -1 means that no unit is loaded, so a save would append and replace nothing.
        QCOMPARE(mainWindow()->unitToReplace(), -1);
        // Centred on the screen.
        const QPoint screenCentre = mainWindow()->screen()->availableGeometry().center();
        // manhattanLength adds the horizontal and vertical distances, so a frame one pixel off
        // each way, as halving odd sizes may leave it, still passes.
        QVERIFY((mainWindow()->frameGeometry().center() - screenCentre).manhattanLength() <= 2);
    }

    void activationRunsOnlyOnce()
    {
        ScratchDir dir;
        writeCatalogueFolder();
        ProgramWindows windows;
        QVERIFY(windows.start());
        // A start leaves the index at -1 and the text empty. If the start-up work ran again on a
        // later activation, this pick would be lost.
        mainWindow()->titleBox()->setItemIndex(1);
        // Arranged before the key is pressed, because the dialog then runs its own event loop and
        // the key press returns only after it has closed.
        whenModalShown([](QWidget *dialog) { dialog->close(); });
        QTest::keyClick(mainWindow()->titleBox(), Qt::Key_L, Qt::AltModifier);
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
        mainWindow()->activateWindow();
        QTRY_VERIFY(mainWindow()->isActiveWindow());
        QCOMPARE(mainWindow()->titleBox()->itemIndex(), 1);
        QCOMPARE(mainWindow()->titleBox()->text(), QStringLiteral("Due"));
    }

    void missingFilesAreNamedAndTheProgramEnds_data()
    {
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<QString>("inTheirPlace"); // "" (nothing), "folder" or "fifo"
        // The entries in the title box afterwards. A missing data file still leaves the 3 titles
        // listed, while a missing readme or catalogue leaves none.
        QTest::addColumn<int>("titles");
        QTest::newRow("a plain data file") << QStringList{"strum.dat"} << QString() << 3;
        QTest::newRow("two data files") << QStringList{"area.dat", "tiphand.dat"} << QString() << 3;
        QTest::newRow("the readme") << QStringList{"leggimi.txt"} << QString() << 0;
        QTest::newRow("the catalogue") << QStringList{"invio.dat"} << QString() << 0;
        QTest::newRow("a folder for a data file") << QStringList{"area.dat"} << QStringLiteral("folder") << 3;
#ifndef _WIN32
        // Opening a FIFO that nobody writes to waits for a writer, so the program has to look at
        // the kind of file before it opens it.
        QTest::newRow("a FIFO for the catalogue") << QStringList{"invio.dat"} << QStringLiteral("fifo") << 0;
#endif
    }

    void missingFilesAreNamedAndTheProgramEnds()
    {
        QFETCH(QStringList, missing);
        QFETCH(QString, inTheirPlace);
        QFETCH(int, titles);
        ScratchDir dir;
        writeCatalogueFolder();
        for (const QString &name : missing) {
            // The file has to go first, since neither a folder nor a FIFO can be made under a name
            // already in use.
            std::filesystem::remove(name.toStdString());
            if (inTheirPlace == QLatin1String("folder"))
                std::filesystem::create_directory(name.toStdString());
#ifndef _WIN32
            if (inTheirPlace == QLatin1String("fifo"))
                QCOMPARE(mkfifo(name.toLocal8Bit().constData(), 0600), 0);
#endif
        }
        ReportLog log;
        ProgramWindows windows;
        QVERIFY(windows.start());
        // One message, in Italian, naming the folder and every file absent,
        // saying whether it is missing or there as something else.
        QCOMPARE(log.errors(), QStringList());
        QCOMPARE(log.notices().size(), 1);
        const QString message = log.notices().first();
        QVERIFY2(message.contains(QDir::toNativeSeparators(QDir::currentPath())), qPrintable(message));
        for (const QString &name : missing)
            QVERIFY2(message.contains(name), qPrintable(message));
        // Each phrase is compared both ways: the right one has to be there and the other one must
        // not, so a message with both fails in every row.
        QCOMPARE(message.contains(QStringLiteral("mancano questi file")), inTheirPlace.isEmpty());
        QCOMPARE(message.contains(QStringLiteral("non sono file normali")), !inTheirPlace.isEmpty());
        QVERIFY(!mainWindow()->isVisible());
        QCOMPARE(mainWindow()->titleBox()->count(), titles);
    }

    void aFileCountsWhateverItsTimeStampAndADirectoryDoesNot()
    {
        ScratchDir dir;
        writeCatalogueFolder();
        // Archive tools and reproducible packages leave times like these.
        std::filesystem::last_write_time("area.dat", std::filesystem::file_time_type{});
        // This folder in place of a file makes sure that a notice does appear. Only then does the
        // absence of area.dat from it show that the odd time stamp was accepted.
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
        // Opening this file works, but a read at its start asks for address 0 of the process,
        // which is not mapped, and fails. The check for required files is thus passed and the
        // error comes only from reading the text.
        std::filesystem::create_symlink("/proc/self/mem", "leggimi.txt");
        ReportLog log;
        ProgramWindows windows;
        QVERIFY(windows.start());
        QCOMPARE(log.notices(), QStringList());
        QCOMPARE(log.errors(), QStringList{"I/O error 30."});
        QVERIFY(mainWindow()->isVisible());
        // These counts show how far the start came. A full start empties all six lists; here the
        // first is empty, while the next two still have the 16 and 34 entries they were made with,
        // and no titles were read.
        QCOMPARE(mainWindow()->titleBox()->count(), 0);
        QCOMPARE(fieldBox<ComboBox>("tipologia_handicap")->count(), 0);
        QCOMPARE(fieldBox<ComboBox>("area")->count(), 16);
        QCOMPARE(fieldBox<ComboBox>("abilita")->count(), 34);
    }
#endif

    void catalogueInCapitalsIsUsed()
    {
        ScratchDir dir;
        writeCatalogueFolder();
        // Only the catalogue and the readme are renamed; the other six files keep their small
        // letters, so the two spellings are mixed in one folder.
        std::filesystem::rename("invio.dat", "INVIO.DAT");
        std::filesystem::rename("leggimi.txt", "LEGGIMI.TXT");
        ReportLog log;
        ProgramWindows windows;
        QVERIFY(windows.start());
        QCOMPARE(log.entries.size(), 0);
        QCOMPARE(mainWindow()->titleBox()->count(), 3);
        QVERIFY(mainWindow()->isVisible());
    }

    // ---- the readme dialog ------------------------------------------------

    void readmeShowsTheTextBeforeCtrlZ_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        // \x1A is Ctrl-Z, which ends a text file under DOS. "seconda" has no line end of its own
        // before it and still counts as a line; what comes after is not shown.
        QTest::newRow("ctrl-z") << QByteArray("Prima riga\r\nseconda\x1A"
                                              "nascosta\r\n")
                                << QStringList{"Prima riga", "seconda"};
        // No bytes give no lines at all, and not a single empty one.
        QTest::newRow("empty file") << QByteArray() << QStringList{};
        // The file holds one byte for each accented letter, E9 for é and EC for ì, while the
        // expected text is decoded from UTF-8.
        QTest::newRow("accents") << QByteArray("perch\xE9 cos\xEC\r\n")
                                 << QStringList{QString::fromUtf8("perché così")};
    }

    void readmeShowsTheTextBeforeCtrlZ()
    {
        QFETCH(QByteArray, bytes);
        ScratchDir dir;
        writeCatalogueFolder();
        writeFile("leggimi.txt", std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        ProgramWindows windows;
        QVERIFY(windows.start());
        // The box can still be edited after the start. It becomes read-only when the dialog is
        // first shown, which the function below sees from inside, and stays so after closing.
        QVERIFY(!readmeDialog()->textBox()->isReadOnly());
        bool shown = false;
        // The click returns only after the dialog has closed, so this function has already run
        // when shown is tested. If no dialog came up, shown would still be false.
        whenModalShown([&shown](QWidget *dialog) {
            shown = dialog == readmeDialog() && readmeDialog()->textBox()->isReadOnly() &&
                    readmeDialog()->textBox()->hasFocus();
            dialog->close();
        });
        QTest::mouseClick(mainWindow()->readmeButton(), Qt::LeftButton);
        QVERIFY(shown);
        // QTEST compares with the column "lines" of the current row, so no QFETCH is needed for
        // it.
        QTEST(readmeDialog()->textBox()->displayedLines(), "lines");
        QCOMPARE(readmeDialog()->result(), int(QDialog::Rejected));
        QVERIFY(readmeDialog()->textBox()->isReadOnly());
    }

    void readmeWrapsAndScrollsOnlyVertically()
    {
        ProgramWindows windows;
        // One line of 200 * 7 = 1400 characters. It can count as more than five lines only if the
        // box wraps it. The windows are not started, so no catalogue folder is needed.
        readmeDialog()->textBox()->setLines({QStringLiteral("parola ").repeated(200)});
        QVERIFY(readmeDialog()->textBox()->lineCount() > 5);
        QCOMPARE(readmeDialog()->textBox()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(readmeDialog()->windowTitle(),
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
            // A QDialog closes on Escape unless told otherwise, so staying open has to be seen
            // here, before the close() below hides the dialog.
            QTest::keyClick(dialog, Qt::Key_Escape);
            QTest::keyClick(dialog, Qt::Key_Return);
            stayedOpen = dialog->isVisible();
            dialog->move(dialog->pos() + QPoint(30, 20));
            // Read back after the move and not worked out from it, as the window system may put
            // the dialog somewhere else.
            firstPlace = dialog->pos();
            dialog->close();
        });
        mainWindow()->readmeButton()->click();
        QVERIFY(stayedOpen);
        QPoint secondPlace;
        whenModalShown([&](QWidget *dialog) {
            secondPlace = dialog->pos();
            dialog->close();
        });
        mainWindow()->readmeButton()->click();
        QCOMPARE(secondPlace, firstPlace);
    }

    // ---- the software-data dialog -----------------------------------------

    void softwareDialogStartsWithItsInitialOptions()
    {
        // The windows are made but not started, so these are the options the dialog is built with,
        // before any unit is loaded.
        ProgramWindows windows;
        QCOMPARE(softwareDialog()->windowTitle(), QStringLiteral("Dati software"));
        QCOMPARE(fieldBox<RadioGroup>("autoprodotto")->itemIndex(), 1);
        QCOMPARE(fieldBox<RadioGroup>("memoria_ram")->itemIndex(), 2);
        QCOMPARE(fieldBox<RadioGroup>("processore")->itemIndex(), 2);
        QCOMPARE(fieldBox<RadioGroup>("sistema_operativo")->itemIndex(), 2);
        QCOMPARE(fieldBox<RadioGroup>("lingua")->itemIndex(), 0);
        QCOMPARE(fieldBox<RadioGroup>("categoria")->itemIndex(), 0);
        QCOMPARE(fieldBox<RadioGroup>("supporto")->itemIndex(), 2);
        QCOMPARE(fieldBox<RadioGroup>("sistema_operativo")->title(), QStringLiteral("Sistema ooperativo"));
        QCOMPARE(fieldBox<RadioGroup>("memoria_ram")->count(), 5);
        QVERIFY(!fieldBox<CheckBox>("dispositivi_motori")->ticked());
        QVERIFY(!fieldBox<Edit>("nome_prodotto")->isReadOnly());
        QCOMPARE(fieldBox<Edit>("costo")->geometry(), QRect(408, 32, 121, 21));
        QCOMPARE(softwareDialog()->closeButton()->geometry(), QRect(456, 72, 73, 25));
        // Only direct children are taken, because their geometry is in the dialog's own
        // coordinates. The buttons inside a radio group are placed relative to the group and could
        // not be compared with this rectangle.
        for (QWidget *child : softwareDialog()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            QVERIFY2(softwareDialog()->rect().contains(child->geometry()), qPrintable(child->objectName()));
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
            // The option starts at index 2, so the 0 found at the second showing can only come
            // from this click.
            fieldBox<RadioGroup>("processore")->button(0)->click(); // "386"
            fieldBox<Edit>("autore")->setFocus();
            // Escape is expected to leave the dialog open, and Alt+R then closes it from within
            // the edit. The field has to be empty afterwards, which shows that the shortcut typed
            // no letter.
            QTest::keyClick(dialog, Qt::Key_Escape);
            QTest::keyClick(fieldBox<Edit>("autore"), Qt::Key_R, Qt::AltModifier);
        });
        QCOMPARE(softwareDialog()->exec(), int(QDialog::Rejected));
        QCOMPARE(focusAtFirst, fieldBox<Edit>("nome_prodotto"));
        QCOMPARE(fieldBox<Edit>("autore")->value(), QString());
        QWidget *focusAgain = nullptr;
        // Neither an index nor the -1 of an empty choice, so it shows if the function below never
        // ran.
        int cpu = -2;
        whenModalShown([&](QWidget *dialog) {
            focusAgain = QApplication::focusWidget();
            cpu = fieldBox<RadioGroup>("processore")->itemIndex();
            fieldBox<CheckBox>("scheda_audio")->setFocus();
            // A check box takes no text, so the letter is sent here without Alt, which in an edit
            // would only be typed.
            QTest::keyClick(fieldBox<CheckBox>("scheda_audio"), Qt::Key_R); // R alone on a check box
            // Closes the dialog if the key left it open, so that the exec() below returns in
            // either case.
            if (dialog->isVisible())
                dialog->close();
        });
        softwareDialog()->exec();
        QCOMPARE(cpu, 0);
        // The first showing began at "nome_prodotto". The second begins at the field that had the
        // focus when the dialog was closed.
        QCOMPARE(focusAgain, fieldBox<Edit>("autore"));
        QVERIFY(!softwareDialog()->isVisible());
    }
};

ORBELO_GUI_TEST_MAIN(StartupTest)
#include "startup_test.moc"
