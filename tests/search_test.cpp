// Finding units: the "Cerca unità" window opened by Ctrl+F lists the units
// holding every word typed, folded as the web catalogue folds them, and a
// unit chosen there is loaded as a pick of its title loads it.
#include "combobox.h"
#include "cp1252.h"
#include "edit.h"
#include "guitest.h"
#include "maskedit.h"
#include "programwindows.h"
#include "scratchdir.h"
#include "searchfold.h"
#include "searchwindow.h"

#include <QAccessible>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTreeView>

#include <filesystem>

namespace {

// The macro has to be a string literal, since the file name is joined to it at compile time. The
// catalogue read here holds five units, which is why the expected counts below end in "su 5".
std::string fixture()
{
    return readFile(ORBELO_TEST_DATA_DIR "/search-catalogue.dat");
}

// Presses Ctrl+F in the main window; the search window, once it has the focus.
SearchWindow *openSearch()
{
    // The search window may have the focus from an earlier step, so the main window is made active
    // first; a null return tells the caller that some step failed.
    mainWindow()->activateWindow();
    if (!QTest::qWaitForWindowActive(mainWindow()))
        return nullptr;
    QTest::keyClick(mainWindow(), Qt::Key_F, Qt::ControlModifier);
    SearchWindow *window = mainWindow()->searchWindow();
    // Both conditions are waited for, because a window can be active before its search box has the
    // focus, and the keys sent next are meant for that box.
    if (!window || !QTest::qWaitFor([window] { return window->isActiveWindow() && window->wordsBox->hasFocus(); }))
        return nullptr;
    return window;
}

// Types the words into the search box, as a user does, and waits for the list.
void type(SearchWindow *window, const QString &words)
{
    // Starting from an empty box lets a test type the same words twice and still cause a change of
    // text, hence a new search.
    window->wordsBox->clear();
    // Key by key, each with its character, accented ones included.
    for (const QChar c : words) {
        // The character travels as the text of the event, with no key code to find for it, so
        // letters such as ò or a Chinese character arrive as typed. Key_unknown keeps the event
        // from being taken for a command key.
        QTest::sendKeyEvent(QTest::Press, window->wordsBox, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, window->wordsBox, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // Runs the event loop briefly, so that work started by the keys gets under way. It does not
    // promise a finished list: callers go on to wait with the QTRY macros or on reading().
    QTest::qWait(20);
}

// The text shown in one cell of the results, taken through the model as the view takes it. Column
// 1 names the field in which the unit was found.
QString cell(SearchWindow *window, int row, int column)
{
    const QAbstractItemModel *model = window->resultsView->model();
    return model->data(model->index(row, column)).toString();
}

} // namespace

// Each test, and each data row, gets its own folder and its own program windows, so a test may
// rewrite or delete the catalogue without disturbing the next. Most tests call startAndOpen() and
// then drive the search window by keys.
class SearchTest : public QObject {
    Q_OBJECT

private:
    // Made by the tests themselves, not by init(), because the catalogue to start on differs
    // between them.
    std::unique_ptr<ProgramWindows> windows;
    std::unique_ptr<ScratchDir> dir;

    // Gives null on failure instead of checking here: QVERIFY leaves by a plain return, which a
    // function returning a pointer cannot contain. Callers therefore verify the result before
    // using it.
    SearchWindow *startAndOpen()
    {
        windows = std::make_unique<ProgramWindows>();
        if (!windows->startOn(fixture()))
            return nullptr;
        return openSearch();
    }

private slots:
    // The scratch folder becomes the current directory before any window exists, so the bare file
    // names used later lead into it.
    void init() { dir = std::make_unique<ScratchDir>(); }
    void cleanup()
    {
        // The windows go first, while the folder they work in is still there and still the current
        // directory. This also runs after a failed test, so nothing is left over for the next one.
        windows.reset();
        dir.reset();
    }

    // Works out the expected fold of every byte with Qt's own Unicode functions, independently of
    // the table or code under test. For example, 0xC0 is À, which decomposes to A and U+0300,
    // loses the mark and becomes a.
    void foldingIsThePagesForEveryByte()
    {
        // The web page folds by decomposing, dropping the combining marks and
        // lowering the case, and reads typographic apostrophes as plain ones.
        for (int b = 0; b < 256; ++b) {
            const QChar c(cp1252::toUnicode(static_cast<unsigned char>(b)));
            // Control characters fold to a space. The test is on the character, not the byte: 0x80
            // is the euro sign in Windows-1252, U+20AC, so it goes on to the comparison below.
            if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0)) {
                QCOMPARE(searchfold::foldedByte(static_cast<unsigned char>(b)), static_cast<unsigned char>(' '));
                continue;
            }
            // Form D splits off accents but leaves compatibility characters whole. Form KD would
            // turn the single sign ™ into two letters, and the length check below would fail.
            QString page = QString(c).normalized(QString::NormalizationForm_D);
            page.removeIf([](QChar m) { return m.unicode() >= 0x300 && m.unicode() <= 0x36F; });
            page = page.toLower();
            if (page == QStringLiteral("\u2018") || page == QStringLiteral("\u2019"))
                page = QStringLiteral("'");
            // Folding replaces one byte by one byte, so the page's form must also be a single
            // character for the two to be comparable.
            QCOMPARE(page.size(), 1);
            // The fold is compared as a catalogue byte, so the character is taken back to
            // Windows-1252; a negative result means that it has no byte there.
            const int expected = cp1252::fromUnicode(page.at(0).unicode());
            QVERIFY2(expected >= 0, qPrintable(page));
            // The cast gives both sides the same type, and a failure then prints numbers instead
            // of unprintable characters.
            QCOMPARE(int(searchfold::foldedByte(static_cast<unsigned char>(b))), expected);
        }
    }

    // Qt Test pairs this with the test of the same name without "_data" and runs that once per
    // row. Units are given by their place in the catalogue, counted from 0, in the order in which
    // they are listed.
    void findsUnitsHoldingEveryWord_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("found");
        QTest::addColumn<QString>("foundIn"); // of the first unit listed
        QTest::addColumn<QString>("count");

        QTest::newRow("a word of the title") << "monete" << QList<int>{0} << "Titolo unità"
                                             << "1 unità trovata su 5";
        QTest::newRow("a number in a masked box") << "125" << QList<int>{1} << "Giorni totali"
                                                  << "1 unità trovata su 5";
        QTest::newRow("a word of the narrative") << "negozio" << QList<int>{0} << "Narrazione descrittiva"
                                                 << "1 unità trovata su 5";
        // The words need not stand together: unit 2 has "Niccolò Rossi" as its compiler and
        // "pioggia" elsewhere. The place shown is the one holding "niccolo".
        QTest::newRow("two words in different fields") << "niccolo pioggia" << QList<int>{2} << "Nominativo compilatore"
                                                       << "1 unità trovata su 5";
        QTest::newRow("accents and case ignored") << "PERCHE citta" << QList<int>{2} << "Titolo unità"
                                                  << "1 unità trovata su 5";
        // Here the accent is in the typed word, so the query has to be folded as well as the
        // catalogue.
        QTest::newRow("accents typed find letters without") << "àbilità" << QList<int>{0} << "Area di intervento"
                                                            << "1 unità trovata su 5";
        QTest::newRow("a typographic apostrophe as a plain one")
            << "l'albero" << QList<int>{1} << "Narrazione descrittiva"
            << "1 unità trovata su 5";
        QTest::newRow("an option by its text") << "inglese" << QList<int>{3} << "Lingua"
                                               << "1 unità trovata su 5";
        QTest::newRow("a ticked box by its caption") << "scheda audio" << QList<int>{3} << "Scheda audio"
                                                     << "1 unità trovata su 5";
        // Two units give the plural form of the count; the place is checked for unit 0, the first
        // listed.
        QTest::newRow("a word in many units") << "ogni" << QList<int>{0, 1} << "Narrazione descrittiva"
                                              << "2 unità trovate su 5";
        QTest::newRow("part of a word") << "palest" << QList<int>{4} << "Titolo unità"
                                        << "1 unità trovata su 5";
        // Each word has a unit of its own, "monete" unit 0 and "albero" unit 1, so this row fails
        // if one matching word is enough.
        QTest::newRow("no unit holds both") << "monete albero" << QList<int>{} << ""
                                            << "Nessuna unità trovata su 5";
        QTest::newRow("no match") << "zebra" << QList<int>{} << ""
                                  << "Nessuna unità trovata su 5";
        QTest::newRow("a line the program hides") << "\u00A7" << QList<int>{} << ""
                                                  << "Nessuna unità trovata su 5";
        // "monete" alone would find unit 0. The empty result shows that a word with no
        // Windows-1252 form counts as not found and is not dropped from the query.
        QTest::newRow("a character the catalogue cannot hold") << "monete \u4E2D" << QList<int>{} << ""
                                                               << "Nessuna unità trovata su 5";
        // Spaces hold no word, and a query without words lists nothing, with a prompt in place of
        // a count; it does not list the whole catalogue.
        QTest::newRow("only spaces") << "   " << QList<int>{} << ""
                                     << "Scrivere una o più parole.";
    }

    void findsUnitsHoldingEveryWord()
    {
        QFETCH(QString, typed);
        QFETCH(QList<int>, found);
        QFETCH(QString, foundIn);
        QFETCH(QString, count);
        SearchWindow *window = startAndOpen();
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("Cerca unità"));
        QVERIFY(window->wordsBox->hasFocus());
        type(window, typed);
        // Waits for the count, since the search may finish after the typing. The checks that
        // follow do not wait, so they also require the list to be complete once its count is
        // shown.
        QTRY_COMPARE(window->countLabel->text(), count);
        // Copied into a QList because that is the type of the data column.
        QCOMPARE(QList<int>(window->found().begin(), window->found().end()), found);
        QCOMPARE(window->resultsView->model()->rowCount(), found.size());
        if (!found.isEmpty()) {
            QCOMPARE(cell(window, 0, 1), foundIn);
            // The first result is already the current row, so Enter can load it without an arrow
            // key.
            QCOMPARE(window->resultsView->currentIndex().row(), 0);
        }
        // A screen reader hears the count as the search box's description.
        QCOMPARE(window->wordsBox->accessibleDescription(), count);
    }

    // The web catalogue finds what this window finds, in the same order and
    // at the same place, for words in every kind of field: udtool html
    // publishes the catalogue, and the page, opened in Chromium from its
    // folder and from a web server, is given each query typed here. It
    // shows its first 200 units and their count.
    void compareWithTheWeb(const std::string &catalogue, const QStringList &queries)
    {
        // The checks and skips in this helper return from the helper alone, not from the test that
        // calls it. Both callers have it as their last statement, so nothing runs on after a
        // failure or a skip.
        const QString web = QStringLiteral(ORBELO_WEB_TESTS_DIR);
        if (!QFileInfo::exists(QStringLiteral("/usr/bin/chromium")))
            QSKIP("chromium is not installed");
        if (!QFileInfo::exists(web + QStringLiteral("/node_modules/puppeteer-core")))
            QSKIP("the browser test's packages are not installed: npm ci --prefix tests/web");
        windows = std::make_unique<ProgramWindows>();
        QVERIFY(windows->startOn(catalogue));
        SearchWindow *window = openSearch();
        QVERIFY(window);
        // Waits until the catalogue has been read, so that the first query is not answered from a
        // part of it.
        QTRY_VERIFY(!window->reading());
        QJsonArray expected;
        for (const QString &typed : queries) {
            type(window, typed);
            QTRY_VERIFY(!window->reading());
            // The full total is kept beside the rows, which stop at 200. With 450 units found,
            // "found" holds 200 pairs and "units" says 450, so the page's cut and its count are
            // both checked.
            const int units = window->resultsView->model()->rowCount();
            QJsonArray found;
            for (int row = 0; row < std::min(units, 200); ++row)
                found.append(QJsonArray{cell(window, row, 0), cell(window, row, 1)});
            // One object per query, in the order of the queries, with the text as typed so that
            // the page does its own folding.
            expected.append(QJsonObject{
                {QStringLiteral("typed"), typed}, {QStringLiteral("found"), found}, {QStringLiteral("units"), units}});
        }
        QFile file(QStringLiteral("expected.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(expected).toJson());
        // Closed before the browser script starts, so that no part of the JSON is still in this
        // process's buffer when the script reads the file.
        file.close();

        // Runs in the scratch folder, publishing its invio.dat into the subfolder "web". execute()
        // waits for the end and gives a negative number if the tool cannot start or crashes, so 0
        // covers those cases too.
        QCOMPARE(QProcess::execute(QStringLiteral(ORBELO_UDTOOL), {QStringLiteral("html"), QStringLiteral("--out"),
                                                                   QStringLiteral("web"), QStringLiteral("invio.dat")}),
                 0);
        QProcess browser;
        // Error output joins the normal output, so the failure message below shows both in the
        // order they came.
        browser.setProcessChannelMode(QProcess::MergedChannels);
        browser.start(QStringLiteral("node"),
                      {web + QStringLiteral("/same-search.mjs"), QStringLiteral("/usr/bin/chromium"),
                       QStringLiteral("web"), QStringLiteral("expected.json")});
        // Four minutes, in place of the default 30 seconds, because one run of the script covers
        // the whole set of queries.
        QVERIFY(browser.waitForFinished(240000));
        const QString said = QString::fromUtf8(browser.readAll());
        // The exit code means something only after a normal exit, so a crash is ruled out first.
        QVERIFY2(browser.exitStatus() == QProcess::NormalExit && browser.exitCode() == 0, qPrintable(said));
        // A failed check reported in the script's output fails this test even if the script ended
        // with code 0.
        QVERIFY2(!said.contains(QStringLiteral("not ok")), qPrintable(said));
    }

    void theWebCatalogueFindsWhatThisWindowFinds()
    {
        compareWithTheWeb(fixture(),
                          {// the title, the school, the pupil
                           QStringLiteral("monete"), QStringLiteral("BOEE"), QStringLiteral("2003/04"),
                           QStringLiteral("14/02"), QStringLiteral("bianchi"), QStringLiteral("niccolò"),
                           QStringLiteral("non vedente"), QStringLiteral("2a"),
                           // the teaching, the timing in masked boxes, the product
                           QStringLiteral("àbilità"), QStringLiteral("LETTURA"), QStringLiteral("aula"),
                           QStringLiteral("lavagna"), QStringLiteral("individuale"), QStringLiteral("125"),
                           QStringLiteral("30"), QStringLiteral("cartellone"), QStringLiteral("leggo anch'io"),
                           // options by their text, ticked boxes by their caption, the software
                           QStringLiteral("inglese"), QStringLiteral("scheda audio"), QStringLiteral("edizioni"),
                           QStringLiteral("l. 90.000"), QStringLiteral("roma, bologna"),
                           // the narrative, typographic apostrophes, parts of words, many units
                           QStringLiteral("negozio"), QStringLiteral("l’albero"), QStringLiteral("l'albero"),
                           QStringLiteral("palest"), QStringLiteral("o"), QStringLiteral("ogni"),
                           QStringLiteral("PERCHE citta"), QStringLiteral("niccolo pioggia"),
                           // nothing found
                           QStringLiteral("monete albero"), QStringLiteral("zebra"), QStringLiteral("\u00A7"),
                           QStringLiteral("monete \u4E2D")});
    }

    // Units enough, and words sharing beginnings and endings enough, for the
    // web search's index to be a tree of many pieces, inner ones and leaves.
    void theWebCatalogueFindsWhatThisWindowFindsInALargeCatalogue()
    {
        // (Octal escapes, which end after three digits, before letters.)
        const char *words[] = {"casa",     "casetta",   "cassetta",   "cassa",   "caso",    "lettura",  "letture",
                               "lettera",  "scrittura", "misura",     "numero",  "numeri",  "citt\xE0", "perch\xE9",
                               "l'albero", "l\222aula", "ABILIT\xC0", "na\357f", "\200uro", "foglie"};
        std::string catalogue;
        for (int k = 0; k < 3000; ++k) {
            // Picks one of the 20 words. As 7 and 20 share no factor, 20 units in a row go through
            // the whole table, and k / 20 shifts the next block: with salt 0, unit 0 gets word 0,
            // unit 1 word 7, and unit 20 word (140 + 1) % 20 = 1. The salt gives the fields of one
            // unit different words.
            const auto word = [&](int salt) { return std::string(words[(k * 7 + salt * 13 + k / 20) % 20]); };
            std::vector<std::string> fields =
                sampleFields(word(0) + " " + word(1) + " " + std::to_string(k * 7919 % 100000));
            // The vector counts from 0, so index 7 is field position 8. The hyphen between the
            // words is what "abilita-" and "-misura" look for.
            fields[7] = word(2) + "-" + word(3);   // area
            // The remainder keeps the number to three digits, and units 9, 1009 and 2009 share the
            // value 9.
            fields[19] = std::to_string(k % 1000); // giorni totali, a masked box
            catalogue += recordBytes(fields, {word(4) + " " + std::to_string(k), word(5)});
        }
        // The queries take beginnings, middles and ends of words, accents, both apostrophes, and
        // digits. Some find far more than 200 units: "cas" already matches the 300 titles that
        // start with "casa" or "casetta", so the page's limit is reached.
        compareWithTheWeb(catalogue, {QStringLiteral("cas"),
                                      QStringLiteral("casset"),
                                      QStringLiteral("tura"),
                                      QStringLiteral("lett"),
                                      QStringLiteral("lettura numeri"),
                                      QStringLiteral("citta"),
                                      QStringLiteral("città 1"),
                                      QStringLiteral("perche l’albero"),
                                      QStringLiteral("l'aula"),
                                      QStringLiteral("naif"),
                                      QStringLiteral("€uro"),
                                      QStringLiteral("abilita-"),
                                      QStringLiteral("-misura"),
                                      QStringLiteral("123"),
                                      QStringLiteral("9"),
                                      QStringLiteral("99"),
                                      QStringLiteral("2999"),
                                      QStringLiteral("5 foglie"),
                                      QStringLiteral("a"),
                                      QStringLiteral("x"),
                                      QStringLiteral("zzz")});
    }

    void typingOnNarrowsAndDeletingWidens()
    {
        SearchWindow *window = startAndOpen();
        QVERIFY(window);
        // One letter that all five units hold, so the later steps have something to narrow.
        type(window, QStringLiteral("o"));
        QTRY_COMPARE(window->found().size(), std::size_t(5));
        // Sent straight to the box, because type() would clear it first; the text is now "ogni".
        QTest::keyClicks(window->wordsBox, QStringLiteral("gni"));
        QTRY_COMPARE(window->found(), (std::vector<int>{0, 1}));
        QTest::keyClicks(window->wordsBox, QStringLiteral(" foglie"));
        QTRY_COMPARE(window->found(), (std::vector<int>{1}));
        // Seven presses take away the space and the six letters of "foglie", leaving "ogni" again.
        for (int i = 0; i < 7; ++i)
            QTest::keyClick(window->wordsBox, Qt::Key_Backspace);
        // Unit 0 must come back, so a search that merely filters the previous result would fail
        // here.
        QTRY_COMPARE(window->found(), (std::vector<int>{0, 1}));
    }

    void enterLoadsTheUnitAsAPickDoes()
    {
        SearchWindow *window = startAndOpen();
        QVERIFY(window);
        // Collects the program's messages, so that the test can show at its end that loading
        // raised none.
        ReportLog log;
        type(window, QStringLiteral("ogni"));
        // The list has to be complete before the arrow key is sent, or there would be no second
        // row to move to.
        QTRY_COMPARE(window->found(), (std::vector<int>{0, 1}));
        // The arrows move through the list from the search box.
        QTest::keyClick(window->wordsBox, Qt::Key_Down);
        QCOMPARE(window->resultsView->currentIndex().row(), 1);
        QTest::keyClick(window->wordsBox, Qt::Key_Return);
        // Checked without waiting: the unit is loaded by the time the key press has been handled.
        QCOMPARE(mainWindow()->unitToReplace(), 1);
        QCOMPARE(mainWindow()->titleBox()->itemIndex(), 1);
        // The title, an option box and a masked box are looked at in turn, so that a load which
        // changed just the selection would not pass.
        QCOMPARE(mainWindow()->titleBox()->text(), QStringLiteral("Il giardino delle stagioni"));
        QCOMPARE(fieldBox<ComboBox>("tipologia_handicap")->text(), QStringLiteral("Non vedente"));
        QCOMPARE(fieldBox<MaskEdit>("giorni_totali")->value(), QStringLiteral("125"));
        QVERIFY(mainWindow()->loadedUnit());
        QVERIFY(log.entries.isEmpty());
        QVERIFY(window->isVisible()); // ready for the next search
        // The focus comes to the title box, so a reader says the title now
        // shown; Ctrl+F goes back to the results as they were.
        QTRY_VERIFY(mainWindow()->isActiveWindow());
        QCOMPARE(QApplication::focusWidget(), mainWindow()->titleBox());
        // Sent to the title box, which has the focus now, so the shortcut must work from inside a
        // field too.
        QTest::keyClick(mainWindow()->titleBox(), Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(window->isActiveWindow());
        QCOMPARE(window->resultsView->currentIndex().row(), 1);
        QCOMPARE(window->found(), (std::vector<int>{0, 1}));
    }

    void doubleClickLoadsTheUnitAsAPickDoes()
    {
        SearchWindow *window = startAndOpen();
        QVERIFY(window);
        ReportLog log;
        type(window, QStringLiteral("pioggia"));
        QTRY_COMPARE(window->found(), (std::vector<int>{2}));
        QTreeView *view = window->resultsView;
        // visualRect() gives viewport coordinates, so the mouse events below go to the viewport
        // and not to the view itself.
        const QRect row = view->visualRect(view->model()->index(0, 0));
        // A double click, as the system delivers it: a click, then the second press.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, row.center());
        QTRY_COMPARE(mainWindow()->unitToReplace(), 2);
        // Kept to compare with what an ordinary pick of the same unit shows further down.
        const QString title = mainWindow()->titleBox()->text();
        QCOMPARE(title, QStringLiteral("PERCHÉ piove?"));
        QCOMPARE(fieldBox<Edit>("compilatore")->value(), QStringLiteral("Niccolò Rossi"));

        // The same unit picked in the title box leaves the window as it is.
        window->close();
        // Another unit is picked first; otherwise unit 2 would still be loaded and the second pick
        // would prove nothing.
        pickWithMouse(0);
        pickWithMouse(2);
        QCOMPARE(mainWindow()->unitToReplace(), 2);
        QCOMPARE(mainWindow()->titleBox()->text(), title);
        QCOMPARE(fieldBox<Edit>("compilatore")->value(), QStringLiteral("Niccolò Rossi"));
        QVERIFY(log.entries.isEmpty());
    }

    void escapeCloses()
    {
        SearchWindow *window = startAndOpen();
        QVERIFY(window);
        type(window, QStringLiteral("monete"));
        QTest::keyClick(window->wordsBox, Qt::Key_Escape);
        // The window is hidden and not destroyed, which is why the pointer can still be used here
        // and compared below.
        QTRY_VERIFY(!window->isVisible());
        // Opened again, the search is still there, ready to change.
        QCOMPARE(openSearch(), window);
        QCOMPARE(window->wordsBox->text(), QStringLiteral("monete"));
        // The old words come back selected, so typing replaces them while an arrow key keeps them
        // for editing.
        QCOMPARE(window->wordsBox->selectedText(), QStringLiteral("monete"));
    }

    void namesForAScreenReader()
    {
        SearchWindow *window = startAndOpen();
        QVERIFY(window);
        // Asks the accessibility interface, which is what a screen reader talks to, so a name the
        // widget has but does not pass on would not count.
        const auto nameOf = [](QWidget *w) {
            return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
        };
        QCOMPARE(nameOf(window->wordsBox), QStringLiteral("Parole da cercare"));
        QCOMPARE(nameOf(window->resultsView), QStringLiteral("Unità trovate"));
        QCOMPARE(nameOf(window->showButton), QStringLiteral("Mostra l'unità"));
    }

    void aUnitSavedByAnotherCopyIsFoundAndLoads()
    {
        SearchWindow *window = startAndOpen();
        QVERIFY(window);
        ReportLog log;
        type(window, QStringLiteral("mongolfiera"));
        // This first search has seen the catalogue with five units, so the later result can come
        // only from reading the changed file.
        QTRY_COMPARE(window->countLabel->text(), QStringLiteral("Nessuna unità trovata su 5"));
        // Another copy appends a unit; the file's time may not move within
        // the second, its size does.
        std::vector<std::string> fields = sampleFields("La mongolfiera");
        // Writes the old bytes with one more record behind them, so units 0 to 4 keep their places
        // and the new one is unit 5.
        writeFile("invio.dat", fixture() + recordBytes(fields, {"Voliamo."}));
        type(window, QStringLiteral("mongolfiera"));
        QTRY_COMPARE(window->found(), (std::vector<int>{5}));
        // Key_Enter is the key of the number pad; the test above uses Key_Return, so both are
        // covered.
        QTest::keyClick(window->wordsBox, Qt::Key_Enter);
        QCOMPARE(mainWindow()->unitToReplace(), 5);
        QCOMPARE(mainWindow()->titleBox()->text(), QStringLiteral("La mongolfiera"));
        // Loading the unit has also brought the main window's title list up to date, from five
        // titles to six.
        QCOMPARE(mainWindow()->titleBox()->count(), 6);
        QVERIFY(log.entries.isEmpty());
    }

    void aCatalogueThatCannotBeReadIsToldInTheWindow()
    {
        SearchWindow *window = startAndOpen();
        QVERIFY(window);
        ReportLog log;
        // Taken away after the window has opened, so the failure occurs during a search and not at
        // the start of the program.
        std::filesystem::remove("invio.dat");
        type(window, QStringLiteral("monete"));
        QTRY_COMPARE(window->countLabel->text(),
                     QStringLiteral("Il catalogo non si è potuto leggere: File not found."));
        // Results from before the failure must not stay in the list beside the error text.
        QVERIFY(window->found().empty());
        QCOMPARE(window->wordsBox->accessibleDescription(), window->countLabel->text());
        QVERIFY(log.entries.isEmpty()); // no message box at every keystroke
        // The file is back, but the next keystroke is what makes the window try again; no restart
        // is needed.
        writeFile("invio.dat", fixture());
        QTest::keyClick(window->wordsBox, Qt::Key_Backspace); // "monet"
        QTRY_COMPARE(window->found(), (std::vector<int>{0}));
    }

    void theWindowStandsBesideTheMainWindow()
    {
        SearchWindow *window = startAndOpen();
        QVERIFY(window);
        // Overlap is accepted just when the two frames are together wider than the screen. On a
        // width of 1920, frames of 800 and 700 must stand apart, while 1200 and 900 make 2100 and
        // may overlap.
        QVERIFY(!window->frameGeometry().intersects(mainWindow()->frameGeometry()) ||
                window->frameGeometry().width() + mainWindow()->frameGeometry().width() >
                    mainWindow()->screen()->availableGeometry().width());
        // geometry() leaves out the window frame, so it is the content area that must lie within
        // the usable part of the screen.
        QVERIFY(mainWindow()->screen()->availableGeometry().contains(window->geometry()));
    }
};

// The .moc file has to be included after the class, because a class with Q_OBJECT defined in a
// .cpp file gets its meta-object code that way.
ORBELO_GUI_TEST_MAIN(SearchTest)
#include "search_test.moc"
