// The controls the windows are built of: the events they raise and the text
// they keep.
#include "accelerators.h"
#include "ansitext.h"
#include "captionorder.h"
#include "checkbox.h"
#include "cp1252.h"
#include "combobox.h"
#include "edit.h"
#include "errorreport.h"
#include "guitest.h"
#include "maskedit.h"
#include "memo.h"
#include "radiogroup.h"
#include "speedbutton.h"
#include "windowstyle.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QCompleter>
#include <QLineEdit>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Ends a text that a list or a memo shows cut. It is a single character, so the tests take it off
// with chopped(1) before comparing the rest with the whole text.
constexpr QChar kEllipsis = u'\x2026';

// A text of n characters (n >= 8) that begins with start, is made of words
// with accented letters and ends in "FINE".
QString longText(const QString &start, qsizetype n)
{
    // 20 characters, with accents that Windows-1252 holds in one byte each, so a text built from
    // it survives toAnsi and comes back the same.
    const QString word = QStringLiteral(" perch\u00E9 citt\u00E0 luned\u00EC");
    QString text = start;
    text.reserve(n);
    // The loop may run past n, and the cut then makes room for the four letters of the ending, so
    // the length is exactly n. With start "a" and n = 40000 the text grows to 40001, is cut to
    // 39996 and ends at 40000. The ending shows whether the tail of a value was lost.
    while (text.size() < n)
        text += word;
    text.truncate(n - 4);
    return text + QStringLiteral("FINE");
}

// Entries given as Windows-1252 bytes that another object holds, as the
// catalogue holds its titles; the entries alone keep them alive.
ComboBoxEntries entriesOfBytes(const QStringList &texts)
{
    // Owner of the bytes and of the views onto them, kept in one object so that a single shared
    // pointer keeps both alive.
    struct Held {
        std::vector<std::string> bytes;
        ComboBoxEntries::AnsiTexts views;
    };
    auto held = std::make_shared<Held>();
    for (const QString &text : texts)
        held->bytes.push_back(toAnsi(text));
    // The views are made only once all the strings are in place. A push_back can move the strings,
    // and a short string keeps its characters inside itself, so a view taken earlier could be left
    // pointing at freed memory.
    for (const std::string &bytes : held->bytes)
        held->views.emplace_back(bytes);
    // The pointer aims at the views but shares ownership of the whole Held, so the bytes live as
    // long as anyone holds the views. A pointer owning the views alone would let the bytes go when
    // this function returns.
    return ComboBoxEntries(std::shared_ptr<const ComboBoxEntries::AnsiTexts>(held, &held->views));
}

// Gives the box the same entries in either form, so one test body can check that text and bytes
// behave alike.
void fill(ComboBox *box, const QStringList &entries, bool asBytes)
{
    if (asBytes)
        box->setItems(entriesOfBytes(entries));
    else
        box->setItems(entries);
}

} // namespace

// Qt Test runs the private slots one by one. A slot whose name ends in _data fills the table for
// the test of the same name, which then runs once for each row and reads it with QFETCH or QTEST.
class WidgetsTest : public QObject {
    Q_OBJECT

private:
    // Parent of the controls a test makes. They are deleted with it, so the tests never delete a
    // control themselves. Null between tests.
    QWidget *window = nullptr;

    // To be called once in a test, for the first control; later controls take window as their
    // parent. A second call would delete the controls made so far and leave the test's pointers
    // dangling.
    QWidget *newWindow()
    {
        delete window;
        window = new QWidget;
        // Set before any control exists, so that children without a font of their own inherit it
        // and measure their text with it.
        window->setFont(windowstyle::designFont());
        window->resize(400, 300);
        return window;
    }

    // Needed before a test sends keys or relies on the focus: a control gets the keyboard focus
    // only in an active window, and activation arrives later from the window system, hence the
    // wait.
    void showAndActivate()
    {
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

private slots:
    // Qt Test calls this after every test and every data row, also when one has failed. The
    // pointer is cleared because newWindow deletes whatever it finds there.
    void cleanup()
    {
        delete window;
        window = nullptr;
    }

    // ---- combo box -------------------------------------------------------

    // Every byte reads as its one character wherever it stands, among plain
    // ASCII read a block at a time, and is given back as it was.
    void catalogueBytesReadAsTheirCharacters()
    {
        // 66 characters, so reading in blocks of 8, 16, 32 or 64 leaves two over. Moving the odd
        // byte through every position tries it in a full block, at a block's edges and in the
        // remainder.
        const std::string ascii = "Lettura della parola, 2a classe: 64 caratteri e poi altri 6 ancora";
        for (int b = 0; b < 256; ++b) {
            for (std::size_t at = 0; at < ascii.size(); ++at) {
                std::string bytes = ascii;
                bytes[at] = static_cast<char>(b);
                const QString text = fromAnsi(bytes);
                // ASCII is the same in Latin-1, so the expected text is made without fromAnsi;
                // only the character under test comes from the cp1252 table.
                QString expected = QString::fromLatin1(ascii.data(), static_cast<qsizetype>(ascii.size()));
                expected[static_cast<qsizetype>(at)] = QChar(cp1252::toUnicode(static_cast<unsigned char>(b)));
                // Checks reading, comparing without converting, and writing back. The bytes
                // Windows-1252 leaves unassigned, such as 0x81, and the zero byte have to make the
                // round trip too. One condition with its own message tells which byte failed and
                // where.
                if (text != expected || !readsAs(bytes, text) || toAnsi(text) != bytes)
                    QFAIL(qPrintable(QStringLiteral("byte %1 at %2").arg(b).arg(at)));
            }
        }
    }

    void comboSettingTheIndexRaisesNoClick()
    {
        auto *box = new ComboBox(newWindow(), "box", {10, 10, 200, 21}, 0);
        box->setItems({"Uno", "Due", "Tre"});
        QSignalSpy clicks(box, &ComboBox::picked);
        // The text follows an index set by the program, but picked is kept for the user's choices.
        box->setItemIndex(2);
        QCOMPARE(box->text(), QStringLiteral("Tre"));
        // -1 means that no entry is chosen, and it empties the text as well.
        box->setItemIndex(-1);
        QCOMPARE(box->text(), QString());
        QCOMPARE(clicks.count(), 0);
    }

    void comboUserPicksRaiseClick()
    {
        auto *box = new ComboBox(newWindow(), "box", {10, 10, 200, 21}, 0);
        box->setItems({"Uno", "Due", "Tre"});
        showAndActivate();
        box->setFocus();
        QSignalSpy clicks(box, &ComboBox::picked);
        // A box just filled has no entry chosen, so the first Down goes from -1 to 0 and the
        // second to 1, each raising one click.
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(box->itemIndex(), 0);
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(clicks.count(), 2);
        QCOMPARE(box->itemIndex(), 1);

        box->showPopup();
        QAbstractItemView *view = box->view();
        QTRY_VERIFY(view->isVisible());
        // Asked for only once the list is visible, because the rows have their final places only
        // after it is laid out.
        const QRect cell = view->visualRect(view->model()->index(2, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QTRY_COMPARE(clicks.count(), 3);
        QCOMPARE(box->itemIndex(), 2);
        QCOMPARE(box->text(), QStringLiteral("Tre"));
    }

    void comboTypingNeverAddsEntriesNorChangesTheText()
    {
        auto *box = new ComboBox(newWindow(), "box", {10, 10, 200, 21}, 0);
        auto *other = new Edit(window, "other", {10, 50, 100, 21}, 1);
        box->setItems({"Alpha", "Beta"});
        showAndActivate();
        QSignalSpy clicks(box, &ComboBox::picked);
        box->setFocus();
        // The typed text stays "alp": it is neither completed to "Alpha" nor added to the list by
        // Return.
        QTest::keyClicks(box, "alp");
        QCOMPARE(box->text(), QStringLiteral("alp"));
        QTest::keyClick(box, Qt::Key_Return);
        // Differs from an entry only in case, and Return must not change it to "Beta".
        box->setText(QStringLiteral("beta"));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(box->text(), QStringLiteral("beta"));
        box->setText(QStringLiteral("Beta"));
        other->setFocus(); // leaving the box with a text equal to an entry
        QCOMPARE(box->count(), 2);
        // The index tells what was picked, not what the text happens to match: "Beta" is entry 1,
        // yet the index stays -1 because nobody chose it.
        QCOMPARE(box->itemIndex(), -1);
        QCOMPARE(box->text(), QStringLiteral("Beta"));
        QCOMPARE(clicks.count(), 0);
    }

    // A list of catalogue bytes reads as their characters, and an entry added
    // later takes its place among them.
    void comboListOfBytesTakesNewEntries()
    {
        auto *box = new ComboBox(newWindow(), "box", {10, 10, 200, 21}, 0);
        // The cases a conversion could get wrong: the euro sign, which is 0x80 in Windows-1252 and
        // not its Unicode value, an empty entry, and control characters with an unassigned byte.
        const QStringList entries = {QStringLiteral("Citt\u00E0 \u20AC 5"), QString(), QStringLiteral("a\x01\u0081b")};
        box->setItems(entriesOfBytes(entries));
        QCOMPARE(box->count(), 3);
        for (int k = 0; k < 3; ++k) {
            QCOMPARE(box->item(k), entries[k]);
            QCOMPARE(box->itemText(k), entries[k]);
        }
        QCOMPARE(box->itemIndex(), -1);
        // Added as text to a list held as bytes. The box is not sorted, so the entry goes to the
        // end, at 3, and the earlier ones keep their indexes.
        box->appendItem(QStringLiteral("Nuova unit\u00E0"));
        QCOMPARE(box->count(), 4);
        QCOMPARE(box->item(0), entries[0]);
        QCOMPARE(box->item(3), QStringLiteral("Nuova unit\u00E0"));
        QSignalSpy clicks(box, &ComboBox::picked);
        box->setItemIndex(0);
        QCOMPARE(box->text(), entries[0]);
        QCOMPARE(box->ansiText(), toAnsi(entries[0]));
        QCOMPARE(clicks.count(), 0);
    }

    void comboKeepsEveryCharacterOfAnyLength()
    {
        auto *box = new ComboBox(newWindow(), "box", {10, 10, 200, 21}, 0);
        // Longer than the 32767 characters a QLineEdit takes by default, with outer spaces, a line
        // feed and control characters. Nothing may be trimmed, replaced or cut on the way through.
        const QString odd = QStringLiteral(" a\nb\x01\x1A\u0081 ") + QString(100000, u'z');
        box->setText(odd);
        QCOMPARE(box->text(), odd);
        auto *edit = new Edit(window, "edit", {10, 40, 100, 21}, 1);
        edit->setValue(odd);
        QCOMPARE(edit->value(), odd);
    }

    // Catalogue lines have no length limit: a title of millions of characters
    // is listed cut, and picked in any way it is the box's whole text.
    void comboListsALongEntryCutAndAPickGivesItWhole_data()
    {
        QTest::addColumn<QString>("pick");
        QTest::addColumn<bool>("asBytes");
        // Three ways to pick in two forms of entries give six rows, named for example "arrow key,
        // entries as bytes".
        for (const bool asBytes : {false, true}) {
            const char *form = asBytes ? ", entries as bytes" : "";
            QTest::addRow("arrow key%s", form) << "key" << asBytes;
            QTest::addRow("mouse in the list%s", form) << "mouse" << asBytes;
            QTest::addRow("typing to find%s", form) << "find" << asBytes;
        }
    }

    void comboListsALongEntryCutAndAPickGivesItWhole()
    {
        QFETCH(QString, pick);
        QFETCH(bool, asBytes);
        const QString title = longText(QStringLiteral("Titolo lunghissimo"), 3000000);
        auto *box = new ComboBox(newWindow(), "box", {10, 10, 256, 21}, 0);
        fill(box, {QStringLiteral("Breve"), title, QStringLiteral("Altro")}, asBytes);
        box->enableTypeToFind();
        showAndActivate();
        box->setFocus();
        QSignalSpy clicks(box, &ComboBox::picked);

        box->showPopup();
        QAbstractItemView *list = box->view();
        QTRY_VERIFY(list->isVisible());
        const QModelIndex entry = list->model()->index(1, 0);
        const QString listed = entry.data(Qt::DisplayRole).toString();
        QVERIFY(listed.size() < 2000);
        QVERIFY(listed.endsWith(kEllipsis));
        // What is listed is the start of the title plus the ellipsis; without that last character
        // it must match the title exactly.
        QVERIFY(title.startsWith(listed.chopped(1)));
        QVERIFY(list->visualRect(entry).width() <= list->viewport()->width());
        // Grabbing makes the list paint itself, so drawing the long entry is tried as well as
        // storing it.
        QVERIFY(!list->grab().isNull());

        if (pick == "mouse") {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(entry).center());
            QTRY_VERIFY(!list->isVisible());
        } else {
            box->hidePopup();
            QTRY_VERIFY(!list->isVisible());
            if (pick == "key") {
                // From no choice, the first Down picks "Breve" and the second the long title. That
                // is why this way expects two clicks below and the others one.
                QTest::keyClick(box, Qt::Key_Down);
                QTest::keyClick(box, Qt::Key_Down);
            } else {
                // Upper case and a word from the middle of the title: the finder ignores case and
                // looks inside the entries, not only at their start.
                QTest::keyClicks(box, "LUNGHISSIMO");
                QAbstractItemView *offered = box->completer()->popup();
                QTRY_VERIFY(offered->isVisible());
                QCOMPARE(box->completer()->completionCount(), 1);
                QCOMPARE(box->completer()->completionModel()->index(0, 0).data().toString(), listed);
                // The keys go to the finder's own popup, where Down marks the one match and Return
                // takes it. The match is listed cut, yet the box must end up with the whole title.
                QTest::keyClick(offered, Qt::Key_Down);
                QTest::keyClick(offered, Qt::Key_Return);
            }
        }
        QTRY_COMPARE(clicks.count(), pick == "key" ? 2 : 1);
        QCOMPARE(box->itemIndex(), 1);
        QCOMPARE(box->text(), title);
        QCOMPARE(box->item(1), title);
        QCOMPARE(box->ansiText(), toAnsi(title));
        // Given again as the unit's bytes, the title stays the box's text.
        box->setAnsiText(toAnsi(title));
        QCOMPARE(box->text(), title);
        // The box shows the title from its start; a screen reader reads that.
        const QString shown = box->lineEdit()->text();
        // Unlike the list, the box's own line shows a plain start of the title with no ellipsis,
        // since an ellipsis there would be taken for text the user can edit.
        QVERIFY(shown.size() > 1000 && title.startsWith(shown));
        const QString read = QAccessible::queryAccessibleInterface(box)->text(QAccessible::Value);
        QVERIFY(read.size() < title.size() && title.startsWith(read));
        QVERIFY(!box->grab().isNull());
    }

    // Set into a box, a value of any length is its text again, whether or not
    // the box shows it whole; one box's and the other's alike.
    void longValuesComeBackWhole_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("past a line edit's usual limit") << longText(QStringLiteral("a"), 40000);
        QString pairAtTheCut = longText(QStringLiteral("b"), 200000);
        // Ten surrogate pairs fill positions 99990 to 100009, the high half on the even ones and
        // the low half on the odd ones. A cut after an odd number of characters there would split
        // a pair. These characters are not in Windows-1252, so this test compares texts and not
        // bytes.
        for (qsizetype i = 99990; i < 100010; i += 2) {
            pairAtTheCut[i] = QChar(0xD83D);
            pairAtTheCut[i + 1] = QChar(0xDE00);
        }
        QTest::newRow("surrogate pairs where a box cuts") << pairAtTheCut;
        QTest::newRow("odd characters, millions")
            << QStringLiteral(" a\nb\x01\x1A\u0081 ") + longText(QStringLiteral("c"), 2000000) + " ";
    }

    void longValuesComeBackWhole()
    {
        QFETCH(QString, value);
        auto *edit = new Edit(newWindow(), "edit", {10, 10, 100, 21}, 0);
        auto *box = new ComboBox(window, "box", {10, 40, 200, 21}, 1);
        auto *picked = new ComboBox(window, "picked", {10, 70, 200, 21}, 2);
        picked->setItems({QStringLiteral("Breve"), value});
        showAndActivate();
        edit->setValue(value);
        box->setText(value);
        // Picks the value and then sets the same value as text, which must not leave only the
        // shown part behind.
        picked->setItemIndex(1);
        picked->setText(value);
        // The casts give the list one element type, as Edit is itself a QLineEdit while a combo
        // box has one inside. Each line may show less than the value, but what it shows has to be
        // its start.
        for (QLineEdit *line : {static_cast<QLineEdit *>(edit), box->lineEdit(), picked->lineEdit()})
            QVERIFY(value.startsWith(line->text()) && !line->text().isEmpty());
        QCOMPARE(edit->value(), value);
        QCOMPARE(box->text(), value);
        QCOMPARE(picked->text(), value);
        QVERIFY(!window->grab().isNull());

        // A short value after a long one: no remainder of the old value may be joined to the new.
        edit->setValue(QStringLiteral("breve"));
        box->setText(QString());
        picked->setItemIndex(0);
        QCOMPARE(edit->value(), QStringLiteral("breve"));
        QCOMPARE(box->text(), QString());
        QCOMPARE(picked->text(), QStringLiteral("Breve"));
    }

    // Editing the shown start of a long value edits the value. An edit that
    // reaches the end of what is shown replaces the rest too, as selecting
    // all and typing does; undoing it brings the rest back.
    void editingALongValue_data()
    {
        // The steps "home", "all", "del" and "undo" are keys; any other word is typed as it
        // stands. The value expected is before followed by the original from restFrom on. Two
        // deletions at the start of "Valore..." leave "lore...", so before is empty and restFrom
        // is 2.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("restFrom"); // -1: nothing of the value is left
        QTest::newRow("typing at the start") << QStringList{"home", "x"} << "x" << 0;
        QTest::newRow("deleting at the start") << QStringList{"home", "del", "del"} << "" << 2;
        QTest::newRow("selecting all and typing") << QStringList{"all", "nuovo"} << "nuovo" << -1;
        QTest::newRow("selecting all and deleting") << QStringList{"all", "del"} << "" << -1;
        QTest::newRow("undoing a replacement") << QStringList{"all", "n", "undo"} << "" << 0;
    }

    void editingALongValue()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, before);
        QFETCH(int, restFrom);
        const QString value = longText(QStringLiteral("Valore"), 1000000);
        auto *edit = new Edit(newWindow(), "edit", {10, 10, 100, 21}, 0);
        auto *box = new ComboBox(window, "box", {10, 40, 200, 21}, 1);
        // The same value given as catalogue bytes, which the boxes keep so.
        auto *ansiEdit = new Edit(window, "ansiEdit", {10, 70, 100, 21}, 2);
        auto *ansiBox = new ComboBox(window, "ansiBox", {10, 100, 200, 21}, 3);
        showAndActivate();
        edit->setValue(value);
        box->setText(value);
        ansiEdit->setAnsiValue(toAnsi(value));
        ansiBox->setAnsiText(toAnsi(value));
        // The steps run on all four boxes in turn, each through its line edit, so one expected
        // value serves for texts and for bytes.
        for (QLineEdit *line : {static_cast<QLineEdit *>(edit), box->lineEdit(), static_cast<QLineEdit *>(ansiEdit),
                                ansiBox->lineEdit()}) {
            line->setFocus();
            for (const QString &step : steps) {
                if (step == "home")
                    QTest::keyClick(line, Qt::Key_Home);
                else if (step == "all")
                    QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
                else if (step == "del")
                    QTest::keyClick(line, Qt::Key_Delete);
                else if (step == "undo")
                    QTest::keyClick(line, Qt::Key_Z, Qt::ControlModifier);
                else
                    QTest::keyClicks(line, step);
            }
        }
        const QString expected = before + (restFrom < 0 ? QString() : value.mid(restFrom));
        QCOMPARE(edit->value(), expected);
        QCOMPARE(box->text(), expected);
        QCOMPARE(ansiEdit->value(), expected);
        QCOMPARE(ansiBox->text(), expected);
        // Read back crosswise too: bytes from the boxes given text, and above, text from the boxes
        // given bytes.
        for (const std::string &bytes :
             {edit->ansiValue(), box->ansiText(), ansiEdit->ansiValue(), ansiBox->ansiText()})
            QVERIFY(bytes == toAnsi(expected));
    }

    // The finder filters the entries for what the user types, and only then:
    // a text or a selection set by the program (or a pick with the arrow keys)
    // leaves it as it was, however many entries there are.
    void comboFinderFiltersOnlyWhatIsTyped_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("index set") << "index";
        QTest::newRow("text set") << "text";
        QTest::newRow("list replaced") << "list";
        QTest::newRow("arrow key pick") << "key";
    }

    void comboFinderFiltersOnlyWhatIsTyped()
    {
        QFETCH(QString, change);
        auto *box = new ComboBox(newWindow(), "box", {10, 10, 200, 21}, 0);
        box->enableTypeToFind();
        box->setItems({"Alpha", "Beta", "Gamma", "Alfabeto"});
        showAndActivate();
        box->setFocus();
        QTest::keyClicks(box, "al");
        QCompleter *finder = box->completer();
        QVERIFY(finder);
        QCOMPARE(finder->completionPrefix(), QStringLiteral("al"));
        // "Alpha" and "Alfabeto" contain "al" when case is ignored.
        QCOMPARE(finder->completionCount(), 2);
        QTest::keyClick(finder->popup(), Qt::Key_Escape);
        QTRY_VERIFY(!finder->popup()->isVisible());

        // Made after the typing, so that only what the change under test does to the finder is
        // counted. Filtering again would show up as a reset or a changed layout of the completion
        // model.
        QSignalSpy resets(finder->completionModel(), &QAbstractItemModel::modelReset);
        QSignalSpy layouts(finder->completionModel(), &QAbstractItemModel::layoutChanged);
        if (change == "index")
            box->setItemIndex(2);
        else if (change == "text")
            box->setText(QStringLiteral("Beta"));
        else if (change == "list")
            box->setItems({"Alpha", "Beta", "Gamma", "Alfabeto", "Delta"});
        else
            QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(finder->completionPrefix(), QStringLiteral("al"));
        // A new list may reset the model, so that row checks only that the typed prefix stays.
        if (change != "list")
            QCOMPARE(resets.count() + layouts.count(), 0);

        // Typing again finds in the list as it is now.
        box->lineEdit()->clear();
        QTest::keyClicks(box, "ta");
        // Replacing the list must keep the same completer, not make a new one: the pointer taken
        // earlier is still used here.
        QCOMPARE(box->completer(), finder);
        QCOMPARE(finder->completionPrefix(), QStringLiteral("ta"));
        QTRY_VERIFY(finder->popup()->isVisible());
        // "Beta" alone contains "ta", until the replaced list adds "Delta".
        QCOMPARE(finder->completionCount(), change == "list" ? 2 : 1);
    }

    void comboClearingTheListKeepsTheText()
    {
        auto *box = new ComboBox(newWindow(), "box", {10, 10, 200, 21}, 0);
        box->setItems({"A", "B"});
        box->setText(QStringLiteral("typed"));
        // Only the entries go. This differs from setItemIndex(-1), which empties the text as well.
        box->clearList();
        QCOMPARE(box->count(), 0);
        QCOMPARE(box->text(), QStringLiteral("typed"));
    }

    void sortedListsKeepCaseInsensitiveWordOrder()
    {
        // As the catalogue's lists are ordered: apostrophes and hyphens do not
        // count, case and accents do not matter.
        const QStringList expected = {
            "ABILITA' ARITMETICHE",
            "ABILITA' VISIVO-MOTORIE",
            "Lettura e comprensione di un testo",
            "L'uomo e l'ambiente",
            "Memoria visiva a lungo termine",
            "Memorizzazione visiva",
            "Motricità fine",
            "Ordinamenti",
            "Raggruppamenti",
            "rganizzazione di sequenze",
            "Riconoscimento di luoghi",
            "Riconoscimento direzioni",
            "Laboratorio Scientifico",
        };
        QStringList sorted = expected;
        // std::sort does not keep equal entries in order, so this holds only while captionLess
        // tells all these captions apart. "L'uomo" sorts as "Luomo", after "Lettura", and "di
        // luoghi" comes before "direzioni" because a space sorts before a letter.
        std::sort(sorted.begin(), sorted.end(), captionLess);
        QStringList want = expected;
        // "Laboratorio Scientifico" stands last in the list above; its sorted place is 2, after
        // the two "ABILITA'" entries and before "Lettura".
        want.move(12, 2);
        QCOMPARE(sorted, want);

        auto *box = new ComboBox(newWindow(), "box", {10, 10, 200, 21}, 0, ComboBox::Order::Sorted);
        QStringList shuffled = want;
        // The order of insertion differs from run to run, and the sorted box must give the same
        // list for each, as appendItem puts an entry in its place instead of at the end.
        std::shuffle(shuffled.begin(), shuffled.end(), *QRandomGenerator::global());
        for (const QString &s : shuffled)
            box->appendItem(s);
        QStringList got;
        for (int i = 0; i < box->count(); ++i)
            got.append(box->item(i));
        QCOMPARE(got, want);
    }

    // ---- check box -------------------------------------------------------

    void checkBoxRaisesClickOnEveryChangeOfState()
    {
        auto *box = new CheckBox(newWindow(), "box", {10, 10, 120, 17}, "Prova", 0);
        QSignalSpy clicks(box, &CheckBox::changed);
        // Unlike a combo box, a check box also raises its event when the program changes it, but
        // only if the state really changes: setting it ticked twice counts once.
        box->setTicked(true);
        QCOMPARE(clicks.count(), 1);
        box->setTicked(true);
        QCOMPARE(clicks.count(), 1);
        box->setTicked(false);
        QCOMPARE(clicks.count(), 2);
        showAndActivate();
        // Near the left end and halfway down the 17 pixels of height, where the mark is drawn.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, 8));
        QCOMPARE(clicks.count(), 3);
        QVERIFY(box->ticked());
    }

    // ---- memo ------------------------------------------------------------

    void memoCountsWrappedPiecesBeforeAndAfterShowing()
    {
        auto *memo = new Memo(newWindow(), "memo", {7, 7, 300, 82}, 0, true);
        // 40 words make 279 characters once the last space is trimmed, far more than fits in a
        // width of 300.
        const QString longLine = QStringLiteral("parola ").repeated(40).trimmed();
        memo->appendLine(QStringLiteral("breve"));
        memo->appendLine(QString());
        memo->appendLine(longLine);
        const QStringList hidden = memo->displayedLines();
        // More than four lines in all means that the long one wrapped into at least three pieces.
        QVERIFY2(hidden.size() > 4, qPrintable(hidden.join('|')));
        QCOMPARE(hidden.at(0), QStringLiteral("breve"));
        QCOMPARE(hidden.at(1), QString());
        // Joined with nothing between them the pieces give the line again, so the space at each
        // wrap belongs to a piece and is not lost.
        QCOMPARE(hidden.mid(2).join(QString()), longLine);
        showAndActivate();
        // The pieces counted before showing must be those the user sees, so the hidden memo has to
        // wrap at the width it will have on screen.
        QCOMPARE(memo->displayedLines(), hidden);
        QCOMPARE(memo->lineCount(), hidden.size());
        QCOMPARE(memo->line(2), hidden.at(2));
    }

    void memoKeepsLineFeedsInsideALine()
    {
        auto *memo = new Memo(newWindow(), "memo", {7, 7, 300, 82}, 0);
        memo->setLines({QStringLiteral("a\nb"), QStringLiteral("c")});
        // Two lines, not three: a line feed within a line does not end it.
        QCOMPARE(memo->displayedLines(), QStringList({"a\nb", "c"}));
        memo->clearLines();
        QCOMPARE(memo->lineCount(), 0);
        // A text document has one empty block even when nothing is in it. The memo must tell that
        // from a first line that is blank: none after clearing, but two here, the blank one
        // included.
        memo->appendLine(QString());
        memo->appendLine(QStringLiteral("x"));
        QCOMPARE(memo->displayedLines(), QStringList({"", "x"}));
    }

    void memoShowsALongLineCutAndGivesItBackWhole_data()
    {
        QTest::addColumn<QString>("given");
        QTest::newRow("lines set at once") << "set";
        QTest::newRow("lines appended") << "appended";
        QTest::newRow("lines set as catalogue bytes") << "bytes";
    }

    void memoShowsALongLineCutAndGivesItBackWhole()
    {
        QFETCH(QString, given);
        const QStringList lines = {QStringLiteral("prima"), longText(QStringLiteral("riga\nlunga"), 3000000),
                                   QStringLiteral("ultima")};
        std::vector<std::string> bytes;
        for (const QString &line : lines)
            bytes.push_back(toAnsi(line));
        auto *memo = new Memo(newWindow(), "memo", {7, 7, 300, 82}, 0, true);
        if (given == "appended") {
            for (const QString &line : lines)
                memo->appendLine(line);
        } else if (given == "set") {
            memo->setLines(lines);
        } else {
            memo->setAnsiLines(std::vector<std::string_view>(bytes.begin(), bytes.end()));
        }
        // A line too long to be shown whole counts as one displayed line, not as wrapped pieces,
        // and comes back without the cut.
        QCOMPARE(memo->displayedLines(), lines);
        QVERIFY(memo->displayedAnsiLines() == bytes);
        showAndActivate();
        QCOMPARE(memo->displayedLines(), lines);
        QVERIFY(memo->displayedAnsiLines() == bytes);
        // Block 1 is the second line. Its line feed is shown as the symbol U+240A, which keeps the
        // line in one block. So the document's text differs from the line given, both here and at
        // the ellipsis.
        const QString shown = memo->document()->findBlockByNumber(1).text();
        QVERIFY(shown.size() < lines.at(1).size() && shown.endsWith(kEllipsis));
        QVERIFY(shown.startsWith(QStringLiteral("riga\u240Alunga")));
        QVERIFY(!memo->grab().isNull());
    }

    // ---- masked box ------------------------------------------------------

    void maskFitsText_data()
    {
        // Each row gives the number of positions, the value set, the value read back and what is
        // shown. An unfilled position reads as a space and shows as an underscore.
        QTest::addColumn<int>("positions");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("cut to its positions") << 2 << "123"
                                              << "12"
                                              << "12";
        QTest::newRow("filled up at its end") << 3 << "7"
                                              << "7  "
                                              << "7__";
        QTest::newRow("underscore is unfilled") << 2 << "_5"
                                                << " 5"
                                                << "_5";
        QTest::newRow("empty") << 4 << ""
                               << "    "
                               << "____";
        // Letters set by the program are kept; only typing is limited to digits.
        QTest::newRow("letters kept") << 2 << "ab"
                                      << "ab"
                                      << "ab";
        QTest::newRow("space inside") << 4 << "1 2"
                                      << "1 2 "
                                      << "1_2_";
    }

    void maskFitsText()
    {
        QFETCH(int, positions);
        QFETCH(QString, given);
        auto *box = new MaskEdit(newWindow(), "box", {10, 10, 30, 21}, 0, positions, true);
        // Before anything is set the value already has its full length, all spaces.
        QCOMPARE(box->value(), QString(positions, u' '));
        box->setValue(given);
        QTEST(box->value(), "text");
        // Named through QLineEdit to read the characters on screen, underscores included, where
        // value gives spaces.
        QTEST(box->QLineEdit::text(), "shown");
    }

    void maskTypingFillsDigitPositionsOnly()
    {
        auto *box = new MaskEdit(newWindow(), "box", {10, 10, 40, 21}, 0, 3);
        auto *readOnly = new MaskEdit(window, "ro", {10, 40, 40, 21}, 1, 2, true);
        showAndActivate();
        box->setFocus();
        // Typing starts at the cursor, so it is put on the first position.
        box->setCursorPosition(0);
        // The "x" is refused without using up a position, so the 2 follows the 4 directly.
        QTest::keyClicks(box, "4x2");
        QCOMPARE(box->value(), QStringLiteral("42 "));
        // Clears the last filled position; the value keeps its three characters.
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(box->value(), QStringLiteral("4  "));
        readOnly->setFocus();
        QTest::keyClicks(readOnly, "12");
        QCOMPARE(readOnly->value(), QStringLiteral("  "));
    }

    // ---- option group ----------------------------------------------------

    void optionGroupIndexAndClamping()
    {
        auto *group =
            new RadioGroup(newWindow(), "rgcpu", {10, 10, 81, 68}, "Processore", 0, {"386", "486", "Pentium"}, 1, 2);
        // The last argument of the constructor is the option chosen at the start.
        QCOMPARE(group->itemIndex(), 2);
        group->setItemIndex(0);
        QCOMPARE(group->itemIndex(), 0);
        group->setItemIndex(-1);
        QCOMPARE(group->itemIndex(), -1);
        // Exclusive radio buttons do not let the checked one simply be unchecked, so the buttons
        // are looked at too, not only the index.
        for (int i = 0; i < group->count(); ++i)
            QVERIFY(!group->button(i)->isChecked());
        // Past the end the last option is chosen, 2 of the three here; any index below zero, such
        // as -5 further on, means none.
        group->setItemIndex(7);
        QCOMPARE(group->itemIndex(), 2);
        group->setItemIndex(-5);
        QCOMPARE(group->itemIndex(), -1);
    }

    void optionGroupFillsItsColumnsTopToBottom()
    {
        auto *group = new RadioGroup(newWindow(), "rgram", {8, 16, 140, 70}, "Memoria RAM", 0,
                                     {"4Mb", "8Mb", "16Mb", "32Mb", "Superiore"}, 2, 2);
        // Five options in two columns make a first column of three, 0 to 2, and a second of two, 3
        // and 4, which starts level with the first.
        const auto pos = [group](int i) { return group->button(i)->geometry().topLeft(); };
        QCOMPARE(pos(0).x(), pos(2).x());
        QVERIFY(pos(0).y() < pos(1).y() && pos(1).y() < pos(2).y());
        QVERIFY(pos(3).x() > pos(0).x());
        QCOMPARE(pos(3).y(), pos(0).y());
        for (int i = 0; i < group->count(); ++i)
            QVERIFY(group->contentsRect().contains(group->button(i)->geometry()));
    }

    void optionGroupArrowKeysMoveTheChoice()
    {
        auto *group =
            new RadioGroup(newWindow(), "rgcpu", {10, 10, 81, 68}, "Processore", 0, {"386", "486", "Pentium"}, 1, 0);
        showAndActivate();
        group->button(0)->setFocus();
        QTest::keyClick(group->button(0), Qt::Key_Down);
        QCOMPARE(group->itemIndex(), 1);
    }

    // ---- accelerators ----------------------------------------------------

    void acceleratorsRunHiddenButtonsAndLeaveTextBoxesAlone()
    {
        newWindow();
        // The letter after the ampersand, N, is the button's accelerator.
        auto *hidden = new SpeedButton(window, "nuovo", {10, 10, 63, 25}, "&Nuovo", "bulb");
        hidden->hide();
        auto *edit = new Edit(window, "edit", {10, 40, 100, 21}, 0);
        auto *readOnly = new Edit(window, "ro", {10, 70, 100, 21}, 1, true);
        auto *check = new CheckBox(window, "check", {10, 100, 100, 17}, "Prova", 2);
        auto *accelerators = new Accelerators(window);
        accelerators->add(hidden);
        QSignalSpy runs(hidden, &SpeedButton::clicked);
        showAndActivate();

        edit->setFocus();
        // With Alt the button runs although it is hidden and a text box has the focus, and no
        // letter gets into the box.
        QTest::keyClick(edit, Qt::Key_N, Qt::AltModifier);
        QCOMPARE(runs.count(), 1);
        QCOMPARE(edit->value(), QString());
        QTest::keyClick(edit, Qt::Key_N);
        QCOMPARE(runs.count(), 1);
        QCOMPARE(edit->value(), QStringLiteral("n"));

        readOnly->setFocus();
        // A read-only box counts as a text box too, so the plain letter does not run the button
        // even though it cannot be typed.
        QTest::keyClick(readOnly, Qt::Key_N);
        QCOMPARE(runs.count(), 1);

        check->setFocus();
        // Outside text boxes the letter alone is enough, as well as with Alt.
        QTest::keyClick(check, Qt::Key_N);
        QCOMPARE(runs.count(), 2);
        QTest::keyClick(check, Qt::Key_N, Qt::AltModifier);
        QCOMPARE(runs.count(), 3);

        // Hiding a button does not stop its accelerator, but disabling it does.
        hidden->setEnabled(false);
        QTest::keyClick(check, Qt::Key_N, Qt::AltModifier);
        QCOMPARE(runs.count(), 3);
    }

    // ---- error report ----------------------------------------------------

    void reportAddsAFullStopAfterLettersAndDigits_data()
    {
        // The rows follow the order of the character codes: a stop is added when the last
        // character comes after the full stop. Space, quote and comma come before it and get none;
        // the slash comes right after it, so "a/" becomes "a/.", as do digits, letters and
        // accented letters.
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "File not found"
                                << "File not found.";
        QTest::newRow("digit") << "I/O error 32"
                               << "I/O error 32.";
        QTest::newRow("quote sorts before the stop") << "'x' is not a valid integer value"
                                                     << "'x' is not a valid integer value.";
        QTest::newRow("ends in quote") << "bad 'x'"
                                       << "bad 'x'";
        QTest::newRow("ends in full stop") << "Done."
                                           << "Done.";
        QTest::newRow("ends in comma") << "a,"
                                       << "a,";
        QTest::newRow("ends in space") << "a "
                                       << "a ";
        QTest::newRow("ends in slash") << "a/"
                                       << "a/.";
        QTest::newRow("accented") << "perché"
                                  << "perché.";
        QTest::newRow("empty") << ""
                               << "";
    }

    void reportAddsAFullStopAfterLettersAndDigits()
    {
        QFETCH(QString, message);
        QTEST(errorreport::reportText(message), "shown");
    }

    void guardReportsAndTheProgramGoesOn()
    {
        // Made before the first guard, so that it is there to collect the message reported.
        ReportLog log;
        bool after = false;
        // The exception ends inside guard, which reports its text with the full stop added, so the
        // next guard still runs its function.
        errorreport::guard([] { throw std::runtime_error("I/O error 32"); });
        errorreport::guard([&] { after = true; });
        QVERIFY(after);
        QCOMPARE(log.errors(), QStringList{"I/O error 32."});
    }
};

// The test class is declared in a source file, so its moc code has to be included after it, as the
// next line does; without that the program would not link.
ORBELO_GUI_TEST_MAIN(WidgetsTest)
#include "widgets_test.moc"
