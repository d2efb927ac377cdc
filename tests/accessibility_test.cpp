// What the windows tell assistive technology, and how far the keyboard
// reaches: names, roles, values and states of every control that takes the
// focus; finding a title by typing part of it.
#include "checkbox.h"
#include "combobox.h"
#include "edit.h"
#include "guitest.h"
#include "maskedit.h"
#include "memo.h"
#include "programwindows.h"
#include "radiogroup.h"
#include "scratchdir.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QCompleter>
#include <QRadioButton>
#include <QTest>

#include <map>

namespace {

QAccessible::Role expectedRole(QWidget *w)
{
    if (qobject_cast<ComboBox *>(w))
        return QAccessible::ComboBox;
    if (qobject_cast<CheckBox *>(w))
        return QAccessible::CheckBox;
    if (qobject_cast<QRadioButton *>(w))
        return QAccessible::RadioButton;
    return QAccessible::EditableText;
}

// The controls a keyboard user reaches: everything that takes the focus,
// but the text line inside a combo box, which is the box itself.
QList<QWidget *> focusableControls(QWidget *window)
{
    QList<QWidget *> out;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (w->focusPolicy() == Qt::NoFocus || w->isWindow() || qobject_cast<ComboBox *>(w->parentWidget()))
            continue;
        if (w->window() == window)
            out.append(w);
    }
    return out;
}

// Types text as a keyboard does, accented letters included.
void type(QWidget *widget, const QString &text)
{
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void everyFocusableControlHasAUniqueNameAndItsRole_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("controls");
        QTest::newRow("main window") << 1 << 25;
        QTest::newRow("readme") << 2 << 1;
        QTest::newRow("software data") << 3 << 42;
    }

    void everyFocusableControlHasAUniqueNameAndItsRole()
    {
        QFETCH(int, window);
        ProgramWindows windows;
        QWidget *w = window == 1 ? static_cast<QWidget *>(Form1)
                   : window == 2 ? static_cast<QWidget *>(Form2)
                                 : static_cast<QWidget *>(Form3);
        w->show();
        std::map<QString, QString> names; // name -> control
        const QList<QWidget *> controls = focusableControls(w);
        QTEST(static_cast<int>(controls.size()), "controls");
        for (QWidget *control : controls) {
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(control);
            QVERIFY(iface);
            const QString name = iface->text(QAccessible::Name).trimmed();
            QVERIFY2(!name.isEmpty(), qPrintable(control->objectName()));
            QVERIFY2(names.emplace(name, control->objectName()).second,
                     qPrintable(name + " names " + control->objectName() + " and " + names[name]));
            QCOMPARE(iface->role(), expectedRole(control));
        }
    }

    void namesComeFromTheCaptionsShown()
    {
        ProgramWindows windows;
        const auto name = [](QWidget *w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); };
        QCOMPARE(name(Form1->Edit1), QStringLiteral("Codice della scuola"));
        QCOMPARE(name(Form1->cbtitoli), QStringLiteral("Titolo unità"));
        QCOMPARE(name(Form1->CBtiphand), QStringLiteral("Tipologia Handicap"));
        QCOMPARE(name(Form1->CBabilita), QStringLiteral("Abilità che si vuole  stimolare/potenziare"));
        QCOMPARE(name(Form1->messm), QStringLiteral("Scansione settimanale, minuti"));
        QCOMPARE(name(Form1->megc), QStringLiteral("Giorni totali"));
        QCOMPARE(name(Form1->Memo1), QStringLiteral("Narrazione descrittiva"));
        QCOMPARE(name(Form1->CheckBox7), QStringLiteral("Scansione superiore"));
        QCOMPARE(name(Form2->Memo1), QStringLiteral("Istruzioni per l'uso del programma"));
        QCOMPARE(name(Form3->rgcat->button(3)), QStringLiteral("Categoria: Altro"));
        QCOMPARE(name(Form3->costo).trimmed(), QStringLiteral("Costo"));
        // A combo box is also related to its label, as some readers announce it by that.
        const auto labels = QAccessible::queryAccessibleInterface(Form1->CBspazi)->relations(QAccessible::Label);
        QVERIFY(!labels.isEmpty());
        QCOMPARE(labels.first().first->text(QAccessible::Name), QStringLiteral("Spazio utilizzato significativo"));
    }

    void valuesAndStatesAreTold()
    {
        ProgramWindows windows;
        Form1->cbtitoli->setItems({"Uno"});
        Form1->cbtitoli->setItemIndex(0);
        Form1->Edit1->setText(QStringLiteral("RMEE01234X"));
        Form3->rgsup->setItemIndex(1);
        QAccessibleInterface *title = QAccessible::queryAccessibleInterface(Form1->cbtitoli);
        QCOMPARE(title->text(QAccessible::Value), QStringLiteral("Uno"));
        QVERIFY(title->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
        QAccessibleInterface *code = QAccessible::queryAccessibleInterface(Form1->Edit1);
        QCOMPARE(code->text(QAccessible::Value), QStringLiteral("RMEE01234X"));
        QVERIFY(code->state().readOnly);
        QVERIFY(QAccessible::queryAccessibleInterface(Form1->mesgh)->state().readOnly);
        QVERIFY(QAccessible::queryAccessibleInterface(Form1->Memo1)->state().readOnly);
        QVERIFY(!QAccessible::queryAccessibleInterface(Form1->Edit5)->state().readOnly);
        QVERIFY(QAccessible::queryAccessibleInterface(Form3->rgsup->button(1))->state().checked);
        QVERIFY(!QAccessible::queryAccessibleInterface(Form3->rgsup->button(2))->state().checked);
        Form3->cbecn->setTicked(true);
        QVERIFY(QAccessible::queryAccessibleInterface(Form3->cbecn)->state().checked);
    }

    void tabReachesEveryOptionGroupOnce()
    {
        ProgramWindows windows;
        Form3->show();
        QStringList stops;
        QWidget *w = Form3->nome;
        do {
            if (w->focusPolicy() & Qt::TabFocus && w->isVisibleTo(Form3))
                stops.append(w->objectName());
            w = w->nextInFocusChain();
        } while (w != Form3->nome && stops.size() < 100);
        QCOMPARE(stops, QStringList({"nome", "rgaut_1", "autore", "rglin_0", "rgram_2", "rgcpu_2", "rgos_2", "cbess",
                                     "cbest", "cbesv", "cbetg", "cbett", "cbedd", "cbefd", "cbecn", "cbemc",
                                     "rgcat_0", "rgsup_2", "distributore", "anno", "costo", "indirizzo"}));
    }

    // ---- type to find ----------------------------------------------------

    void typingOffersTheMatchingTitles_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("offered");
        QTest::newRow("a word inside") << "monete" << QStringList{"Contiamo le monete", "Le monete d'oro"};
        QTest::newRow("any case") << "MONETE" << QStringList{"Contiamo le monete", "Le monete d'oro"};
        QTest::newRow("accented") << "città" << QStringList{"Città e paesi"};
        QTest::newRow("start of a title") << "leggo" << QStringList{"Leggo la spesa"};
        QTest::newRow("nothing matches") << "xyz" << QStringList{};
    }

    void typingOffersTheMatchingTitles()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, offered);
        ScratchDir dir;
        writeProgramFolder(recordBytes(sampleFields("Contiamo le monete"), {}) +
                           recordBytes(sampleFields("Leggo la spesa"), {}) +
                           recordBytes(sampleFields("Le monete d'oro"), {}) +
                           recordBytes(sampleFields("Citt\xE0 e paesi"), {}));
        ReportLog log;
        ProgramWindows windows;
        QVERIFY(windows.start());
        Form1->Edit1->setText(QStringLiteral("mostrato"));
        Form1->cbtitoli->setFocus();
        type(Form1->cbtitoli, typed);
        QCompleter *finder = Form1->cbtitoli->completer();
        QVERIFY(finder);
        QStringList got;
        for (int i = 0; i < finder->completionModel()->rowCount(); ++i)
            got.append(finder->completionModel()->index(i, 0).data().toString());
        QCOMPARE(got, offered);
        // Typing alone: nothing picked, nothing added, the text as typed.
        QCOMPARE(Form1->cbtitoli->text(), typed);
        QCOMPARE(Form1->cbtitoli->count(), 4);
        QCOMPARE(Form1->cbtitoli->itemIndex(), -1);
        QCOMPARE(Form1->corrente(), -1);
        QCOMPARE(Form1->Edit1->text(), QStringLiteral("mostrato"));
    }

    void choosingAnOfferedTitleIsAPick()
    {
        ScratchDir dir;
        writeProgramFolder(recordBytes(sampleFields("Contiamo le monete"), {"a"}) +
                           recordBytes(sampleFields("Leggo la spesa"), {"b"}) +
                           recordBytes(sampleFields("Le monete d'oro"), {"c"}));
        ReportLog log;
        ProgramWindows windows;
        QVERIFY(windows.start());
        QTest::keyClicks(Form1->cbtitoli, "oro");
        QAbstractItemView *popup = Form1->cbtitoli->completer()->popup();
        QTRY_VERIFY(popup->isVisible());
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
        QTRY_COMPARE(Form1->corrente(), 2);
        QCOMPARE(Form1->cbtitoli->text(), QStringLiteral("Le monete d'oro"));
        QCOMPARE(Form1->Memo1->displayedLines(), QStringList{"c"});
        QCOMPARE(QApplication::focusWidget(), Form1->cbtitoli);
        QCOMPARE(log.entries.size(), 0);
    }
};

ORBELO_GUI_TEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
