// The controls the windows are built of: the events they raise and the text
// they keep.
#include "accelerators.h"
#include "captionorder.h"
#include "checkbox.h"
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
#include <QLineEdit>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <stdexcept>

class WidgetsTest : public QObject {
    Q_OBJECT

private:
    QWidget *window = nullptr;

    QWidget *newWindow()
    {
        delete window;
        window = new QWidget;
        window->setFont(windowstyle::designFont());
        window->resize(400, 300);
        return window;
    }

    void showAndActivate()
    {
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

private slots:
    void cleanup()
    {
        delete window;
        window = nullptr;
    }

    // ---- combo box -------------------------------------------------------

    void comboSettingTheIndexRaisesNoClick()
    {
        auto *box = new ComboBox(newWindow(), "box", {10, 10, 200, 21}, 0);
        box->setItems({"Uno", "Due", "Tre"});
        QSignalSpy clicks(box, &ComboBox::click);
        box->setItemIndex(2);
        QCOMPARE(box->text(), QStringLiteral("Tre"));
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
        QSignalSpy clicks(box, &ComboBox::click);
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(box->itemIndex(), 0);
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(clicks.count(), 2);
        QCOMPARE(box->itemIndex(), 1);

        box->showPopup();
        QAbstractItemView *view = box->view();
        QTRY_VERIFY(view->isVisible());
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
        QSignalSpy clicks(box, &ComboBox::click);
        box->setFocus();
        QTest::keyClicks(box, "alp");
        QCOMPARE(box->text(), QStringLiteral("alp"));
        QTest::keyClick(box, Qt::Key_Return);
        box->setText(QStringLiteral("beta"));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(box->text(), QStringLiteral("beta"));
        box->setText(QStringLiteral("Beta"));
        other->setFocus(); // leaving the box with a text equal to an entry
        QCOMPARE(box->count(), 2);
        QCOMPARE(box->itemIndex(), -1);
        QCOMPARE(box->text(), QStringLiteral("Beta"));
        QCOMPARE(clicks.count(), 0);
    }

    void comboKeepsEveryCharacterOfAnyLength()
    {
        auto *box = new ComboBox(newWindow(), "box", {10, 10, 200, 21}, 0);
        const QString odd = QStringLiteral(" a\nb\x01\x1A\u0081 ") + QString(100000, u'z');
        box->setText(odd);
        QCOMPARE(box->text(), odd);
        auto *edit = new Edit(window, "edit", {10, 40, 100, 21}, 1);
        edit->setText(odd);
        QCOMPARE(edit->text(), odd);
    }

    void comboClearingTheListKeepsTheText()
    {
        auto *box = new ComboBox(newWindow(), "box", {10, 10, 200, 21}, 0);
        box->setItems({"A", "B"});
        box->setText(QStringLiteral("typed"));
        box->clearList();
        QCOMPARE(box->count(), 0);
        QCOMPARE(box->text(), QStringLiteral("typed"));
    }

    void sortedListsKeepCaseInsensitiveWordOrder()
    {
        // As the catalogue's lists are ordered: apostrophes and hyphens do not
        // count, case and accents do not matter.
        const QStringList expected = {
            "ABILITA' ARITMETICHE", "ABILITA' VISIVO-MOTORIE", "Lettura e comprensione di un testo",
            "L'uomo e l'ambiente", "Memoria visiva a lungo termine", "Memorizzazione visiva",
            "Motricità fine", "Ordinamenti", "Raggruppamenti", "rganizzazione di sequenze",
            "Riconoscimento di luoghi", "Riconoscimento direzioni", "Laboratorio Scientifico",
        };
        QStringList sorted = expected;
        std::sort(sorted.begin(), sorted.end(), captionLess);
        QStringList want = expected;
        want.move(12, 2);
        QCOMPARE(sorted, want);

        auto *box = new ComboBox(newWindow(), "box", {10, 10, 200, 21}, 0, ComboBox::Order::Sorted);
        QStringList shuffled = want;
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
        QSignalSpy clicks(box, &CheckBox::click);
        box->setTicked(true);
        QCOMPARE(clicks.count(), 1);
        box->setTicked(true);
        QCOMPARE(clicks.count(), 1);
        box->setTicked(false);
        QCOMPARE(clicks.count(), 2);
        showAndActivate();
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, 8));
        QCOMPARE(clicks.count(), 3);
        QVERIFY(box->ticked());
    }

    // ---- memo ------------------------------------------------------------

    void memoCountsWrappedPiecesBeforeAndAfterShowing()
    {
        auto *memo = new Memo(newWindow(), "memo", {7, 7, 300, 82}, 0, true);
        const QString longLine = QStringLiteral("parola ").repeated(40).trimmed();
        memo->appendLine(QStringLiteral("breve"));
        memo->appendLine(QString());
        memo->appendLine(longLine);
        const QStringList hidden = memo->displayedLines();
        QVERIFY2(hidden.size() > 4, qPrintable(hidden.join('|')));
        QCOMPARE(hidden.at(0), QStringLiteral("breve"));
        QCOMPARE(hidden.at(1), QString());
        QCOMPARE(hidden.mid(2).join(QString()), longLine);
        showAndActivate();
        QCOMPARE(memo->displayedLines(), hidden);
        QCOMPARE(memo->lineCount(), hidden.size());
        QCOMPARE(memo->line(2), hidden.at(2));
    }

    void memoKeepsLineFeedsInsideALine()
    {
        auto *memo = new Memo(newWindow(), "memo", {7, 7, 300, 82}, 0);
        memo->setLines({QStringLiteral("a\nb"), QStringLiteral("c")});
        QCOMPARE(memo->displayedLines(), QStringList({"a\nb", "c"}));
        memo->clearLines();
        QCOMPARE(memo->lineCount(), 0);
        memo->appendLine(QString());
        memo->appendLine(QStringLiteral("x"));
        QCOMPARE(memo->displayedLines(), QStringList({"", "x"}));
    }

    // ---- masked box ------------------------------------------------------

    void maskFitsText_data()
    {
        QTest::addColumn<int>("positions");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("cut to its positions") << 2 << "123" << "12" << "12";
        QTest::newRow("filled up at its end") << 3 << "7" << "7  " << "7__";
        QTest::newRow("underscore is unfilled") << 2 << "_5" << " 5" << "_5";
        QTest::newRow("empty") << 4 << "" << "    " << "____";
        QTest::newRow("letters kept") << 2 << "ab" << "ab" << "ab";
        QTest::newRow("space inside") << 4 << "1 2" << "1 2 " << "1_2_";
    }

    void maskFitsText()
    {
        QFETCH(int, positions);
        QFETCH(QString, given);
        auto *box = new MaskEdit(newWindow(), "box", {10, 10, 30, 21}, 0, positions, true);
        QCOMPARE(box->text(), QString(positions, u' '));
        box->setText(given);
        QTEST(box->text(), "text");
        QTEST(box->QLineEdit::text(), "shown");
    }

    void maskTypingFillsDigitPositionsOnly()
    {
        auto *box = new MaskEdit(newWindow(), "box", {10, 10, 40, 21}, 0, 3);
        auto *readOnly = new MaskEdit(window, "ro", {10, 40, 40, 21}, 1, 2, true);
        showAndActivate();
        box->setFocus();
        box->setCursorPosition(0);
        QTest::keyClicks(box, "4x2");
        QCOMPARE(box->text(), QStringLiteral("42 "));
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(box->text(), QStringLiteral("4  "));
        readOnly->setFocus();
        QTest::keyClicks(readOnly, "12");
        QCOMPARE(readOnly->text(), QStringLiteral("  "));
    }

    // ---- option group ----------------------------------------------------

    void optionGroupIndexAndClamping()
    {
        auto *group = new RadioGroup(newWindow(), "rgcpu", {10, 10, 81, 68}, "Processore", 0,
                                     {"386", "486", "Pentium"}, 1, 2);
        QCOMPARE(group->itemIndex(), 2);
        group->setItemIndex(0);
        QCOMPARE(group->itemIndex(), 0);
        group->setItemIndex(-1);
        QCOMPARE(group->itemIndex(), -1);
        for (int i = 0; i < group->count(); ++i)
            QVERIFY(!group->button(i)->isChecked());
        group->setItemIndex(7);
        QCOMPARE(group->itemIndex(), 2);
        group->setItemIndex(-5);
        QCOMPARE(group->itemIndex(), -1);
    }

    void optionGroupFillsItsColumnsTopToBottom()
    {
        auto *group = new RadioGroup(newWindow(), "rgram", {8, 16, 140, 70}, "Memoria RAM", 0,
                                     {"4Mb", "8Mb", "16Mb", "32Mb", "Superiore"}, 2, 2);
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
        auto *group = new RadioGroup(newWindow(), "rgcpu", {10, 10, 81, 68}, "Processore", 0,
                                     {"386", "486", "Pentium"}, 1, 0);
        showAndActivate();
        group->button(0)->setFocus();
        QTest::keyClick(group->button(0), Qt::Key_Down);
        QCOMPARE(group->itemIndex(), 1);
    }

    // ---- accelerators ----------------------------------------------------

    void acceleratorsRunHiddenButtonsAndLeaveTextBoxesAlone()
    {
        newWindow();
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
        QTest::keyClick(edit, Qt::Key_N, Qt::AltModifier);
        QCOMPARE(runs.count(), 1);
        QCOMPARE(edit->text(), QString());
        QTest::keyClick(edit, Qt::Key_N);
        QCOMPARE(runs.count(), 1);
        QCOMPARE(edit->text(), QStringLiteral("n"));

        readOnly->setFocus();
        QTest::keyClick(readOnly, Qt::Key_N);
        QCOMPARE(runs.count(), 1);

        check->setFocus();
        QTest::keyClick(check, Qt::Key_N);
        QCOMPARE(runs.count(), 2);
        QTest::keyClick(check, Qt::Key_N, Qt::AltModifier);
        QCOMPARE(runs.count(), 3);

        hidden->setEnabled(false);
        QTest::keyClick(check, Qt::Key_N, Qt::AltModifier);
        QCOMPARE(runs.count(), 3);
    }

    // ---- error report ----------------------------------------------------

    void reportAddsAFullStopAfterLettersAndDigits_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "File not found" << "File not found.";
        QTest::newRow("digit") << "I/O error 32" << "I/O error 32.";
        QTest::newRow("quote sorts before the stop") << "'x' is not a valid integer value"
                                                     << "'x' is not a valid integer value.";
        QTest::newRow("ends in quote") << "bad 'x'" << "bad 'x'";
        QTest::newRow("ends in full stop") << "Done." << "Done.";
        QTest::newRow("ends in comma") << "a," << "a,";
        QTest::newRow("ends in space") << "a " << "a ";
        QTest::newRow("ends in slash") << "a/" << "a/.";
        QTest::newRow("accented") << "perché" << "perché.";
        QTest::newRow("empty") << "" << "";
    }

    void reportAddsAFullStopAfterLettersAndDigits()
    {
        QFETCH(QString, message);
        QTEST(errorreport::reportText(message), "shown");
    }

    void guardReportsAndTheProgramGoesOn()
    {
        ReportLog log;
        bool after = false;
        errorreport::guard([] { throw std::runtime_error("I/O error 32"); });
        errorreport::guard([&] { after = true; });
        QVERIFY(after);
        QCOMPARE(log.errors(), QStringList{"I/O error 32."});
    }
};

ORBELO_GUI_TEST_MAIN(WidgetsTest)
#include "widgets_test.moc"
