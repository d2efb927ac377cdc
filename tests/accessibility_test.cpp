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
#include "searchwindow.h"
#include "speedbutton.h"
#include "zoom.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QCompleter>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QSettings>
#include <QTest>
#include <QTextCursor>

#ifdef ORBELO_ACCESSIBILITY_SWITCH
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>
#endif

#include <cmath>
#include <map>
#include <stdexcept>

namespace {

// Gives the role a control must report, from its class. Whatever is not a combo box, tick box or
// radio button counts as editable text, which covers Edit, MaskEdit and Memo alike; a new kind of
// focusable control needs a branch here or it is held to that role.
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
        // Windows nested under this one are left out, and so is anything whose parent is a combo
        // box, since the box is counted itself.
        if (w->focusPolicy() == Qt::NoFocus || w->isWindow() || qobject_cast<ComboBox *>(w->parentWidget()))
            continue;
        // The child search also goes into dialogs owned by the window. Their controls belong to
        // another top-level window and must not add to this one's count.
        if (w->window() == window)
            out.append(w);
    }
    return out;
}

// Types text as a keyboard does, accented letters included.
void type(QWidget *widget, const QString &text)
{
    // The key code is 0 and the character travels in the event's text, which is what a line edit
    // inserts, so a letter with no key constant of its own works too. sendEvent() delivers at
    // once: when the function returns, the widget has handled the whole text.
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

// What the program tells a screen reader while it runs: the events Qt would
// hand to the platform's accessibility bus.
class AccessibleEvents {
public:
    // A copy of what matters in an event, as Qt's own event object is good only while the handler
    // runs. The object is held by a QPointer because a widget may be destroyed before the test
    // looks at the log; it then reads as null.
    struct Event {
        QAccessible::Event type;
        QPointer<QObject> object;
        int child;
        QString text; // the text inserted, removed or put in its place
    };

    // Starts listening with an empty log. Qt has one update handler for the whole process and the
    // log is shared too, so two of these must not be alive at once. Events sent before
    // construction are not heard: a test makes this before the windows to hear the start-up, and
    // after them to leave it out.
    AccessibleEvents()
    {
#ifdef ORBELO_ACCESSIBILITY_SWITCH
        if (QPlatformAccessibility *platform = QGuiApplicationPrivate::platformIntegration()->accessibility())
            platform->setActive(true);
#endif
        log().clear();
        // Qt takes a plain function pointer here, so the lambda can capture nothing and reaches
        // the list through the static log(). The type is checked before each cast because the
        // three text events are different classes. For an update the new text is kept and the
        // replaced one dropped.
        QAccessible::installUpdateHandler([](QAccessibleEvent *event) {
            QString text;
            if (event->type() == QAccessible::TextInserted)
                text = static_cast<QAccessibleTextInsertEvent *>(event)->textInserted();
            else if (event->type() == QAccessible::TextRemoved)
                text = static_cast<QAccessibleTextRemoveEvent *>(event)->textRemoved();
            else if (event->type() == QAccessible::TextUpdated)
                text = static_cast<QAccessibleTextUpdateEvent *>(event)->textInserted();
            log().append({event->type(), event->object(), event->child(), text});
        });
    }
    // With no handler installed, Qt passes events to the platform's accessibility again.
    // Accessibility is switched off as well, so that a later test does not depend on this one
    // having run.
    ~AccessibleEvents()
    {
        QAccessible::installUpdateHandler(nullptr);
#ifdef ORBELO_ACCESSIBILITY_SWITCH
        if (QPlatformAccessibility *platform = QGuiApplicationPrivate::platformIntegration()->accessibility())
            platform->setActive(false);
#endif
    }

    // Qt sends them only while accessibility is on.
    static bool available()
    {
        // Stays false when the build lacks the switch used in the constructor or the platform
        // offers no accessibility object, unless something else turned it on. Tests ask this after
        // making the object, then skip or drop the checks on events.
        return QAccessible::isActive();
    }

    void clear()
    {
        // Called just before the action under test, so that what of() then returns was caused by
        // that action.
        log().clear();
    }
    QList<Event> of(const QList<QAccessible::Event> &types) const
    {
        // Returns copies in the order the events came. The result is a snapshot: events that
        // arrive later are not in it, so a test that waits must call this again on each try.
        QList<Event> out;
        for (const Event &e : log()) {
            if (types.contains(e.type))
                out.append(e);
        }
        return out;
    }

private:
    static QList<Event> &log()
    {
        // A function-local static, so the handler without captures and the member functions use
        // the same list. It outlives each AccessibleEvents, which is why the constructor empties
        // it.
        static QList<Event> events;
        return events;
    }
};

// The changes of text a reader hears of in a combo box.
QList<AccessibleEvents::Event> textChangesOf(const AccessibleEvents &events, ComboBox *box)
{
    // An event may name the box or the line edit inside it. Both are gathered, so a change
    // announced by the two of them counts twice and fails the tests that ask for one.
    QList<AccessibleEvents::Event> out;
    for (const auto &e : events.of({QAccessible::TextInserted, QAccessible::TextRemoved, QAccessible::TextUpdated})) {
        if (e.object == box || e.object == box->lineEdit())
            out.append(e);
    }
    return out;
}

// The interface belongs to Qt's cache, which keeps it for as long as the object lives: callers
// must not delete it or use it after the object is gone.
QAccessibleInterface *accessibleOf(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// Every control the design places in a window, with its place.
std::map<QWidget *, QRect> placedControls(QWidget *window)
{
    std::map<QWidget *, QRect> out;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // A widget without this property gives an invalid QVariant, which reads as false, so the
        // helper widgets Qt makes inside a control are passed over. The place kept is relative to
        // the control's parent.
        if (w->property("placedByDesign").toBool())
            out.emplace(w, w->geometry());
    }
    return out;
}

// Scales the edges of a rectangle and takes its size from them, so that controls which touch at
// 100 % still touch when zoomed. For the title box (6, 15, 256, 21) at 150 % the top is 22.5,
// rounded to 23, and the bottom edge 36 becomes 54: the height is 31, where scaling 21 alone would
// give 32. The 1 is taken off because a QRect made from two points includes the second.
QRect zoomed(const QRect &r, int percent)
{
    const auto at = [percent](int v) { return static_cast<int>(std::lround(v * percent / 100.0)); };
    return QRect(QPoint(at(r.left()), at(r.top())), QPoint(at(r.left() + r.width()) - 1, at(r.top() + r.height()) - 1));
}

} // namespace

// Qt Test runs the private slots, and a slot ending in _data supplies the rows for the one it is
// named after. A test that needs windows makes its own ProgramWindows as a local. Where a
// ScratchDir, a ReportLog or both are used they are declared before it, so they are in place when
// the windows are made and outlive them.
class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    // The window numbers are decoded in the test below. The counts are of controls that accept the
    // focus, not of tab stops: the 42 of the software data are 6 text boxes, 9 tick boxes and 27
    // radio buttons, while Tab stops once in each of its 7 radio groups.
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
        // The three windows are of different classes, so each branch is cast to the common base to
        // give the conditional one type.
        QWidget *w = window == 1   ? static_cast<QWidget *>(mainWindow())
                     : window == 2 ? static_cast<QWidget *>(readmeDialog())
                                   : static_cast<QWidget *>(softwareDialog());
        w->show();
        // Made anew for each row: a name must be unique within its window, and two windows may use
        // the same one.
        std::map<QString, QString> names; // name -> control
        const QList<QWidget *> controls = focusableControls(w);
        // Compared before the loop, so a control that gains or loses the focus policy fails on the
        // count even if its name and role are right. A control added on purpose needs the row's
        // number raised.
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

    // Names are compared letter for letter, the double space in "vuole  stimolare" included, so a
    // changed caption fails here. Besides plain captions there are two composed forms: a group's
    // caption with the part the box holds ("Scansione settimanale, minuti"), and a radio button as
    // group, colon, option ("Categoria: Altro").
    void namesComeFromTheCaptionsShown()
    {
        ProgramWindows windows;
        const auto name = [](QWidget *w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); };
        QCOMPARE(name(fieldBox<Edit>("codice_scuola")), QStringLiteral("Codice della scuola"));
        QCOMPARE(name(mainWindow()->titleBox()), QStringLiteral("Titolo unità"));
        QCOMPARE(name(fieldBox<ComboBox>("tipologia_handicap")), QStringLiteral("Tipologia Handicap"));
        QCOMPARE(name(fieldBox<ComboBox>("abilita")), QStringLiteral("Abilità che si vuole  stimolare/potenziare"));
        QCOMPARE(name(child<MaskEdit>(mainWindow(), "messm")), QStringLiteral("Scansione settimanale, minuti"));
        QCOMPARE(name(fieldBox<MaskEdit>("giorni_totali")), QStringLiteral("Giorni totali"));
        QCOMPARE(name(mainWindow()->narrativeBox()), QStringLiteral("Narrazione descrittiva"));
        QCOMPARE(name(mainWindow()->timingBox(2)), QStringLiteral("Scansione superiore"));
        QCOMPARE(name(readmeDialog()->textBox()), QStringLiteral("Istruzioni per l'uso del programma"));
        QCOMPARE(name(fieldBox<RadioGroup>("categoria")->button(3)), QStringLiteral("Categoria: Altro"));
        QCOMPARE(name(fieldBox<Edit>("costo")).trimmed(), QStringLiteral("Costo"));
        // A combo box is also related to its label, as some readers announce it by that.
        const auto labels =
            QAccessible::queryAccessibleInterface(fieldBox<ComboBox>("spazio"))->relations(QAccessible::Label);
        // Each relation is a pair of the related interface and the kind of relation. The list is
        // checked first because first() on an empty one is invalid.
        QVERIFY(!labels.isEmpty());
        QCOMPARE(labels.first().first->text(QAccessible::Name), QStringLiteral("Spazio utilizzato significativo"));
    }

    // Values are put in through the program's own setters and read back through the accessible
    // interfaces. A read-only box still takes setValue(): the state tells what the user may do,
    // not what the program may.
    void valuesAndStatesAreTold()
    {
        ProgramWindows windows;
        mainWindow()->titleBox()->setItems({"Uno"});
        mainWindow()->titleBox()->setItemIndex(0);
        fieldBox<Edit>("codice_scuola")->setValue(QStringLiteral("RMEE01234X"));
        fieldBox<RadioGroup>("supporto")->setItemIndex(1);
        QAccessibleInterface *title = QAccessible::queryAccessibleInterface(mainWindow()->titleBox());
        QCOMPARE(title->text(QAccessible::Value), QStringLiteral("Uno"));
        // The action by which assistive technology can open the list without a key or a click.
        QVERIFY(title->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
        QAccessibleInterface *code = QAccessible::queryAccessibleInterface(fieldBox<Edit>("codice_scuola"));
        QCOMPARE(code->text(QAccessible::Value), QStringLiteral("RMEE01234X"));
        QVERIFY(code->state().readOnly);
        QVERIFY(QAccessible::queryAccessibleInterface(fieldBox<MaskEdit>("giornaliera_ore"))->state().readOnly);
        QVERIFY(QAccessible::queryAccessibleInterface(mainWindow()->narrativeBox())->state().readOnly);
        // The contrast to the read-only boxes above: this one is open to typing, so a state
        // reported as read-only for everything would fail.
        QVERIFY(!QAccessible::queryAccessibleInterface(fieldBox<Edit>("classe"))->state().readOnly);
        // The group is built with option 2 chosen. Moving it to 1 and asking about both buttons
        // shows that the new choice is told and the old one released.
        QVERIFY(QAccessible::queryAccessibleInterface(fieldBox<RadioGroup>("supporto")->button(1))->state().checked);
        QVERIFY(!QAccessible::queryAccessibleInterface(fieldBox<RadioGroup>("supporto")->button(2))->state().checked);
        fieldBox<CheckBox>("cinepresa")->setTicked(true);
        QVERIFY(QAccessible::queryAccessibleInterface(fieldBox<CheckBox>("cinepresa"))->state().checked);
    }

    void tabReachesEveryOptionGroupOnce()
    {
        ProgramWindows windows;
        softwareDialog()->show();
        QStringList stops;
        QWidget *w = fieldBox<Edit>("nome_prodotto");
        // The focus chain is a ring, so the walk ends when it is back at its first box. The limit
        // of 100 stops ends it if a broken chain keeps adding stops without coming back. Widgets
        // in the chain that Tab does not reach, or that would be hidden in the dialog, are passed
        // over.
        do {
            if (w->focusPolicy() & Qt::TabFocus && w->isVisibleTo(softwareDialog()))
                stops.append(w->objectName());
            w = w->nextInFocusChain();
        } while (w != fieldBox<Edit>("nome_prodotto") && stops.size() < 100);
        // A radio group appears once, as the button of its chosen option: rgaut_1 and rgram_2 are
        // the starting choices set in the dialog's constructor. The order is that of the tab
        // numbers, frame by frame, so the nine device boxes come between rgos and rgcat.
        QCOMPARE(stops,
                 QStringList({"nome",    "rgaut_1", "autore",       "rglin_0", "rgram_2", "rgcpu_2",  "rgos_2", "cbess",
                              "cbest",   "cbesv",   "cbetg",        "cbett",   "cbedd",   "cbefd",    "cbecn",  "cbemc",
                              "rgcat_0", "rgsup_2", "distributore", "anno",    "costo",   "indirizzo"}));
    }

    // ---- type to find ----------------------------------------------------

    void typingOffersTheMatchingTitles_data()
    {
        // The offered titles are listed in the order the file holds them. The rows show that a
        // match may lie anywhere in the title and that case does not count, and the last one that
        // no match gives an empty list, not the full one.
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
        // The folder is written before windows.start(), which loads it. Records are bytes in a
        // one-byte encoding, where \xE0 is the accented a, so the "accented" row also proves that
        // stored and typed text meet after decoding. The space after \xE0 is needed: a hex escape
        // takes in as many hex digits as follow it.
        writeProgramFolder(
            recordBytes(sampleFields("Contiamo le monete"), {}) + recordBytes(sampleFields("Leggo la spesa"), {}) +
            recordBytes(sampleFields("Le monete d'oro"), {}) + recordBytes(sampleFields("Citt\xE0 e paesi"), {}));
        ReportLog log;
        ProgramWindows windows;
        QVERIFY(windows.start());
        // A marker that no record holds. If typing were taken for a pick, the unit's own school
        // code would replace it.
        fieldBox<Edit>("codice_scuola")->setValue(QStringLiteral("mostrato"));
        mainWindow()->titleBox()->setFocus();
        type(mainWindow()->titleBox(), typed);
        QCompleter *finder = mainWindow()->titleBox()->completer();
        QVERIFY(finder);
        QStringList got;
        // Reads the completer's filtered model directly, so the test need not wait for the popup
        // to appear.
        for (int i = 0; i < finder->completionModel()->rowCount(); ++i)
            got.append(finder->completionModel()->index(i, 0).data().toString());
        // Equality of whole lists checks the titles offered, their order and that there are no
        // others.
        QCOMPARE(got, offered);
        // Typing alone: nothing picked, nothing added, the text as typed.
        QCOMPARE(mainWindow()->titleBox()->text(), typed);
        // Four titles were stored, so a count of 5 would mean the typed text had been added as an
        // item. The two values of -1 below stand for nothing chosen and no unit loaded.
        QCOMPARE(mainWindow()->titleBox()->count(), 4);
        QCOMPARE(mainWindow()->titleBox()->itemIndex(), -1);
        QCOMPARE(mainWindow()->unitToReplace(), -1);
        QCOMPARE(fieldBox<Edit>("codice_scuola")->value(), QStringLiteral("mostrato"));
    }

    // Takes a title from the popup with the keyboard and expects the effects of an ordinary pick.
    // The narratives "a", "b" and "c" differ, so the text shown tells which record was loaded.
    void choosingAnOfferedTitleIsAPick()
    {
        ScratchDir dir;
        writeProgramFolder(recordBytes(sampleFields("Contiamo le monete"), {"a"}) +
                           recordBytes(sampleFields("Leggo la spesa"), {"b"}) +
                           recordBytes(sampleFields("Le monete d'oro"), {"c"}));
        ReportLog log;
        ProgramWindows windows;
        QVERIFY(windows.start());
        // "oro" occurs in the third title alone, so the popup has a single row and one press of
        // Down is enough to reach it.
        QTest::keyClicks(mainWindow()->titleBox(), "oro");
        QAbstractItemView *popup = mainWindow()->titleBox()->completer()->popup();
        // The popup may open a little after the last key, and keys sent to it while hidden would
        // be lost.
        QTRY_VERIFY(popup->isVisible());
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
        // Records count from 0, so the third is 2, its number in the file and not its row in the
        // popup.
        QTRY_COMPARE(mainWindow()->unitToReplace(), 2);
        QCOMPARE(mainWindow()->titleBox()->text(), QStringLiteral("Le monete d'oro"));
        QCOMPARE(mainWindow()->narrativeBox()->displayedLines(), QStringList{"c"});
        // The popup had the keyboard; after the choice the focus must be back in the title box,
        // where the user left it.
        QCOMPARE(QApplication::focusWidget(), mainWindow()->titleBox());
        QCOMPARE(log.entries.size(), 0);
    }

    // ---- combo boxes: the list, its items and the text line -------------

    void comboBoxesExposeTheirListAndTextLine_data()
    {
        // "entries" is the number of items in the list, "first" and "last" the ends of it. For a
        // box with no items those two are left empty and the test does not read them. The area row
        // expects alphabetical order and the tools row the order in which the items were added.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("titles") << "cbtitoli"
                                << "Titolo unit\u00E0" << 3 << "Contiamo le monete"
                                << "Le monete d'oro";
        QTest::newRow("handicap, empty") << "CBtiphand"
                                         << "Tipologia Handicap" << 0 << ""
                                         << "";
        QTest::newRow("area, sorted") << "CBarea"
                                      << "Area di intervento" << 16 << "ABILITA' ARITMETICHE"
                                      << "STRATEGIE DI RICERCA";
        QTest::newRow("tools, as added") << "CBstrum"
                                         << "Strumenti significativi" << 13 << "Carta e penna"
                                         << "Strumenti appositi";
        QTest::newRow("ability, framed") << "CBabilita"
                                         << "Abilit\u00E0 che si vuole  stimolare/potenziare" << 34
                                         << "Abilita aritmetiche di base (abbinamenti, contare, confronto ...)"
                                         << "Valutazione temporale (adesso, prima, dopo, ieri...)";
    }

    // Checks the box as a small tree: the combo box has the list as child 0 and the text line as
    // child 1. Links are tried both ways, from parent to child and from child to index or parent,
    // because a reader walks the tree in both directions.
    void comboBoxesExposeTheirListAndTextLine()
    {
        QFETCH(QString, box);
        QFETCH(QString, name);
        QFETCH(int, entries);
        ProgramWindows windows;
        // The titles normally come from a file. They are set by hand here, so the test needs no
        // program folder.
        mainWindow()->titleBox()->setItems({"Contiamo le monete", "Leggo la spesa", "Le monete d'oro"});
        mainWindow()->show();
        auto *combo = mainWindow()->findChild<ComboBox *>(box);
        QVERIFY(combo);
        QAccessibleInterface *iface = accessibleOf(combo);
        QCOMPARE(iface->role(), QAccessible::ComboBox);
        QCOMPARE(iface->text(QAccessible::Name), name);
        // Nothing is chosen: the value is empty, not the caption again.
        QCOMPARE(iface->text(QAccessible::Value), QString());
        QCOMPARE(iface->childCount(), 2);

        QAccessibleInterface *list = iface->child(0);
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->text(QAccessible::Name), name);
        QCOMPARE(list->parent()->object(), combo);
        QCOMPARE(iface->indexOfChild(list), 0);
        QCOMPARE(list->childCount(), entries);
        // An empty list has no child 0 or child entries - 1 to ask, so the items are looked at
        // when there are some.
        if (entries > 0) {
            QAccessibleInterface *first = list->child(0);
            QAccessibleInterface *last = list->child(entries - 1);
            QCOMPARE(first->role(), QAccessible::ListItem);
            QTEST(first->text(QAccessible::Name), "first");
            QTEST(last->text(QAccessible::Name), "last");
            // The index must lead back to the same place: for the area box, child 15 must report
            // 15 out of 16.
            QCOMPARE(list->indexOfChild(last), entries - 1);
        }

        QAccessibleInterface *line = iface->child(1);
        QVERIFY(line);
        QCOMPARE(line->object(), combo->lineEdit());
        QCOMPARE(line->role(), QAccessible::EditableText);
        // An empty line is unnamed, or a reader would read the name as its text.
        QCOMPARE(line->text(QAccessible::Name), QString());
        QCOMPARE(line->text(QAccessible::Description), combo->accessibleDescription());
        QCOMPARE(iface->indexOfChild(line), 1);

        if (entries > 0) {
            // Picks the last item from the program's side. The box and its text line must then
            // give the same value, and the line takes on the name it did not have while empty.
            combo->setItemIndex(entries - 1);
            QTEST(iface->text(QAccessible::Value), "last");
            // Once it holds a pick, the line (where the focus then is) names the box.
            QCOMPARE(line->text(QAccessible::Name), name);
            QTEST(line->text(QAccessible::Value), "last");
        }
    }

    // Follows one choice made by keyboard from opening the list to the loaded unit. The checks on
    // events depend on accessibility being on; those on focus, state and position run in either
    // case.
    void openingTheDropDownMovesTheFocusIntoTheList()
    {
        ScratchDir dir;
        ReportLog log;
        ProgramWindows windows;
        QVERIFY(windows.startOn(recordBytes(sampleFields("Contiamo le monete"), {}) +
                                recordBytes(sampleFields("Leggo la spesa"), {}) +
                                recordBytes(sampleFields("Le monete d'oro"), {})));
        ComboBox *box = mainWindow()->titleBox();
        QTRY_COMPARE(QApplication::focusWidget(), box);
        // Made after the focus has settled in the box, so the focus events of the start-up are not
        // taken for those of the list.
        AccessibleEvents events;
        QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
        QAbstractItemView *view = box->view();
        QTRY_VERIFY(view->isVisible());
        QCOMPARE(QApplication::focusWidget(), view);
        const bool heard = AccessibleEvents::available();
        if (heard)
            QTRY_VERIFY(!events.of({QAccessible::Focus}).isEmpty());
        // Looks for the view itself among the focus events, as a focus event from another object
        // would not tell a reader that it is in the list.
        const auto focusOnList = [&] {
            for (const auto &e : events.of({QAccessible::Focus})) {
                if (e.object == view)
                    return true;
            }
            return false;
        };
        QVERIFY(!heard || focusOnList());
        QVERIFY(accessibleOf(box)->state().expanded);

        // The highlight moves with the arrow keys and the focus follows it:
        // from the first entry to the second of three.
        events.clear();
        QTest::keyClick(view, Qt::Key_Down);
        if (heard)
            QTRY_VERIFY(!events.of({QAccessible::Focus}).isEmpty());
        QAccessibleInterface *focused = accessibleOf(box)->focusChild();
        QVERIFY(focused);
        QCOMPARE(focused->role(), QAccessible::ListItem);
        QCOMPARE(focused->text(QAccessible::Name), QStringLiteral("Leggo la spesa"));
        // Position as a reader says it, counted from 1: the second entry has index 1, so 2 of 3.
        QCOMPARE(focused->parent()->indexOfChild(focused) + 1, 2);
        QCOMPARE(focused->parent()->childCount(), 3);

        // Choosing says the new value once.
        events.clear();
        QTest::keyClick(view, Qt::Key_Return);
        QTRY_COMPARE(mainWindow()->unitToReplace(), 1);
        // Two changes, such as a removal followed by an insertion, would be read out as two pieces
        // of news for one choice.
        if (heard)
            QCOMPARE(textChangesOf(events, box).size(), 1);
        QCOMPARE(log.entries.size(), 0);
    }

    void aPickChangesTheTitleTextOnce_data()
    {
        // The number of Down presses. The first goes from an empty line to a title and the later
        // ones replace one title with another, which are different kinds of change to the line.
        QTest::addColumn<int>("presses");
        QTest::newRow("first pick, from empty") << 1;
        QTest::newRow("next pick, one title for another") << 2;
        QTest::newRow("third pick") << 3;
    }

    void aPickChangesTheTitleTextOnce()
    {
        QFETCH(int, presses);
        ScratchDir dir;
        ReportLog log;
        ProgramWindows windows;
        QVERIFY(windows.startOn(recordBytes(sampleFields("Contiamo le monete"), {"a"}) +
                                recordBytes(sampleFields("Leggo la spesa"), {"b"}) +
                                recordBytes(sampleFields("Le monete d'oro"), {"c"})));
        ComboBox *box = mainWindow()->titleBox();
        QTRY_COMPARE(QApplication::focusWidget(), box);
        AccessibleEvents events;
        if (!AccessibleEvents::available())
            QSKIP("Qt's accessibility events cannot be turned on here");
        // Each press picks the next title, so press i must load record i - 1. The log is emptied
        // every time round, and the count is therefore per pick and not a running total.
        for (int i = 1; i <= presses; ++i) {
            events.clear();
            QTest::keyClick(box, Qt::Key_Down);
            QTRY_COMPARE(mainWindow()->unitToReplace(), i - 1);
            // The loader fills every other box too; the title box changes once.
            const auto changes = textChangesOf(events, box);
            QCOMPARE(changes.size(), 1);
            // The one event must come from the text line, not from the box around it.
            QCOMPARE(changes.first().object.data(), box->lineEdit());
        }
        // The narratives run "a", "b", "c" in record order, so the letter follows from the
        // presses: 3 gives 'a' + 3 - 1, which is "c".
        QCOMPARE(mainWindow()->narrativeBox()->displayedLines(), QStringList{QString(QChar(u'a' + presses - 1))});
        QCOMPARE(log.entries.size(), 0);
    }

    // ---- one-line boxes read as stored ----------------------------------

    void oneLineBoxesReadTheirValueWhole_data()
    {
        // "text" is what the program puts in and "read" what a reader must get. They differ where
        // a mask is not filled: blanks take the place of the underscores, so "_7_" reads as " 7 "
        // and an empty two-digit time as two spaces, with the length of the mask kept.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("read");
        QTest::newRow("time, one digit") << "mesgh"
                                         << " 1"
                                         << " 1";
        QTest::newRow("time, unfilled") << "mesgm"
                                        << ""
                                        << "  ";
        QTest::newRow("time, full") << "messh"
                                    << "12"
                                    << "12";
        QTest::newRow("days, placeholder typed") << "megc"
                                                 << "_7_"
                                                 << " 7 ";
        QTest::newRow("hours, four digits") << "metl"
                                            << "1234"
                                            << "1234";
        QTest::newRow("school code") << "Edit1"
                                     << "MIEE35102C"
                                     << "MIEE35102C";
        QTest::newRow("one character") << "Edit2"
                                       << "X"
                                       << "X";
        QTest::newRow("accented") << "lavoro"
                                  << "Cartellone perch\u00E9 s\u00EC"
                                  << "Cartellone perch\u00E9 s\u00EC";
    }

    void oneLineBoxesReadTheirValueWhole()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, read);
        ProgramWindows windows;
        mainWindow()->show();
        // Looked up as QLineEdit, the base the two kinds of box share, since the rows name both
        // Edit and MaskEdit. Each has its own setValue(), so the right class has to be found
        // before the call. The static_cast holds as long as the rows name no third kind.
        auto *line = mainWindow()->findChild<QLineEdit *>(box);
        QVERIFY(line);
        if (auto *mask = qobject_cast<MaskEdit *>(line))
            mask->setValue(text);
        else
            static_cast<Edit *>(line)->setValue(text);
        QAccessibleInterface *iface = accessibleOf(line);
        QCOMPARE(iface->role(), QAccessible::EditableText);
        QVERIFY(iface->state().readOnly);
        QVERIFY(!iface->text(QAccessible::Name).isEmpty());
        QCOMPARE(iface->text(QAccessible::Value), read);
        QAccessibleTextInterface *chars = iface->textInterface();
        QVERIFY(chars);
        // The length and the characters are asked for separately, because a reader uses the count
        // to decide how far to read: a count one too small would lose the last character.
        QCOMPARE(chars->characterCount(), read.size());
        QCOMPARE(chars->text(0, chars->characterCount()), read);
        QVERIFY(!chars->text(0, chars->characterCount()).contains(u'_'));
        // The run of attributes at the last character holds it, so the
        // reader reads that character too.
        int start = -1;
        int end = -1;
        const int last = chars->characterCount() - 1;
        chars->attributes(last, &start, &end);
        QVERIFY2(start <= last && last < end, qPrintable(QStringLiteral("%1..%2").arg(start).arg(end)));
        int lineStart = -1;
        int lineEnd = -1;
        // Asked at the last character, the line must still be the whole value, leading and
        // trailing blanks included.
        QCOMPARE(chars->textAtOffset(last, QAccessible::LineBoundary, &lineStart, &lineEnd), read);
    }

    // ---- read-only multi-line boxes: a caret to read with ------------------

    void readOnlyMultiLineBoxesAreReadLineByLine_data()
    {
        QTest::addColumn<int>("window");
        QTest::newRow("narrative") << 1;
        QTest::newRow("instructions, once shown") << 2;
    }

    // Moves the caret through three lines with the usual keys and checks after each step which
    // line a reader would be given. The box must stay read-only and yet have a caret that moves.
    void readOnlyMultiLineBoxesAreReadLineByLine()
    {
        QFETCH(int, window);
        ScratchDir dir;
        ReportLog log;
        ProgramWindows windows;
        QVERIFY(windows.startOn(recordBytes(sampleFields("Contiamo le monete"), {})));
        Memo *memo = window == 1 ? mainWindow()->narrativeBox() : readmeDialog()->textBox();
        if (window == 2)
            memo->setReadOnly(true); // as the Readme command does
        memo->setLines({"Prima riga", "Seconda riga", "Terza riga"});
        QWidget *shown = memo->window();
        shown->show();
        shown->activateWindow();
        // Keys and focus depend on the window being active, which the window system grants some
        // time after the request.
        QVERIFY(QTest::qWaitForWindowActive(shown));
        memo->setFocus();
        QTRY_VERIFY(memo->hasFocus());
        QAccessibleInterface *iface = accessibleOf(memo);
        QVERIFY(iface->state().readOnly);
        QAccessibleTextInterface *chars = iface->textInterface();
        QVERIFY(chars);
        AccessibleEvents events;
        // The caret is put on the first line before the log is emptied, so the caret event found
        // below belongs to the Down key.
        memo->moveCursor(QTextCursor::Start);
        events.clear();
        QTest::keyClick(memo, Qt::Key_Down);
        // Blocks count from 0, so 1 is the second line.
        QCOMPARE(memo->textCursor().blockNumber(), 1);
        QVERIFY(!AccessibleEvents::available() || !events.of({QAccessible::TextCaretMoved}).isEmpty());
        int start = -1;
        int end = -1;
        // The text of a line may come with its line break, which trimmed() removes before
        // comparing.
        QCOMPARE(chars->textAtOffset(chars->cursorPosition(), QAccessible::LineBoundary, &start, &end).trimmed(),
                 QStringLiteral("Seconda riga"));
        QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(memo->textCursor().blockNumber(), 2);
        // At the very end, the line read is the last one, not a blank.
        QCOMPARE(chars->cursorPosition(), chars->characterCount());
        QCOMPARE(chars->textAtOffset(chars->cursorPosition(), QAccessible::LineBoundary, &start, &end).trimmed(),
                 QStringLiteral("Terza riga"));
        QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(memo, Qt::Key_PageDown);
        // The three lines are shorter than a page, so one Page Down from the top has to reach the
        // last of them.
        QCOMPARE(memo->textCursor().blockNumber(), 2);
        // Still nothing can be changed.
        QTest::keyClicks(memo, "xyz");
        // Deletion is tried as well as typing, as either would show in the comparison of all three
        // lines.
        QTest::keyClick(memo, Qt::Key_Backspace);
        QTest::keyClick(memo, Qt::Key_Delete);
        QCOMPARE(memo->displayedLines(), QStringList({"Prima riga", "Seconda riga", "Terza riga"}));
        // The attribute run at the last character holds it.
        const int last = chars->characterCount() - 1;
        chars->attributes(last, &start, &end);
        QVERIFY(start <= last && last < end);
    }

    // ---- speed buttons: the accelerator as key binding --------------------

    void speedButtonsTellTheirAccelerator_data()
    {
        // The button's name is not enough to find it: SpeedButton2 is "Esci" in the main window
        // and "Ritorna" in the software data, so the window is part of the row. A hidden button
        // must still tell its key, and one without an accelerator gives an empty text.
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("keys");
        QTest::newRow("Leggimi") << 1 << "SpeedButton4"
                                 << "Leggimi"
                                 << "Alt+L";
        QTest::newRow("Esci") << 1 << "SpeedButton2"
                              << "Esci"
                              << "Alt+E";
        QTest::newRow("Nuovo, hidden") << 1 << "SpeedButton3"
                                       << "Nuovo"
                                       << "Alt+N";
        QTest::newRow("Salva, none") << 1 << "sbsalva"
                                     << "Salva"
                                     << "";
        QTest::newRow("Ritorna") << 3 << "SpeedButton2"
                                 << "Ritorna"
                                 << "Alt+R";
    }

    void speedButtonsTellTheirAccelerator()
    {
        QFETCH(int, window);
        QFETCH(QString, button);
        QFETCH(QString, keys);
        ProgramWindows windows;
        QWidget *w = window == 1 ? static_cast<QWidget *>(mainWindow()) : static_cast<QWidget *>(softwareDialog());
        auto *b = w->findChild<SpeedButton *>(button);
        QVERIFY(b);
        QAccessibleInterface *iface = accessibleOf(b);
        QCOMPARE(iface->role(), QAccessible::Button);
        QTEST(iface->text(QAccessible::Name), "name");
        QCOMPARE(iface->text(QAccessible::Accelerator), keys);
        QAccessibleActionInterface *actions = iface->actionInterface();
        QVERIFY(actions);
        // Without an accelerator the list of bindings must itself be empty; a list holding one
        // empty string would be a binding with nothing to say.
        QCOMPARE(actions->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
                 keys.isEmpty() ? QStringList{} : QStringList{keys});
        // Telling it takes no focus: the buttons stay out of the tab order.
        QCOMPARE(b->focusPolicy(), Qt::NoFocus);
        QVERIFY(!iface->state().focusable);
    }

    // ---- reports --------------------------------------------------------

    void reportsAreReadAsAlertsWithTheirTextOnce_data()
    {
        // "error" chooses between the two calls of errorreport. The notice has line breaks and an
        // empty line in it, so the row also shows that a text of several lines arrives whole.
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("notice")
            << false << "Il programma non pu\u00F2 funzionare: nella cartella\n/tmp\nmancano questi file:\n\nstrum.dat";
        QTest::newRow("error") << true << "File not found";
    }

    void reportsAreReadAsAlertsWithTheirTextOnce()
    {
        QFETCH(bool, error);
        QFETCH(QString, text);
        QString role;
        QString name;
        QString whole;
        QString description;
        // The call that shows the report does not return until its box is closed, so the checks
        // have to be queued before it and run inside the box's own event loop. The lambda copies
        // the texts out and closes the box; they are compared afterwards, when the interface is
        // gone and no failure can leave the box open.
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
            auto *box = static_cast<QMessageBox *>(QApplication::activeModalWidget());
            QAccessibleInterface *iface = accessibleOf(box);
            role = iface->role() == QAccessible::AlertMessage ? QStringLiteral("alert") : QStringLiteral("other");
            name = iface->text(QAccessible::Name);
            whole = iface->text(QAccessible::Value);
            // A reader speaks the box's label as well: a description would repeat it.
            description = iface->text(QAccessible::Description);
            box->reject();
        });
        if (error)
            errorreport::report(std::runtime_error(text.toStdString()));
        else
            errorreport::tell(text);
        QCOMPARE(role, QStringLiteral("alert"));
        QCOMPARE(name, QStringLiteral("Tessivo"));
        // An error is shown inside the wording that reportText() adds, a notice exactly as it was
        // given.
        QCOMPARE(whole, error ? errorreport::reportText(text) : text);
        QCOMPARE(description, QString());
    }

    // ---- told without moving the focus ------------------------------------

    // What typing in "Cerca unità" and the zoom keys make a reader say: the
    // notifications shown, once per pause in typing or per key.
    void shortNewsIsSpokenOnceWithoutMovingTheFocus()
    {
        ScratchDir dir;
        ProgramWindows windows;
        QVERIFY(windows.startOn(recordBytes(sampleFields("Contiamo le monete"), {"a"}) +
                                recordBytes(sampleFields("Leggo la spesa"), {"b"}) +
                                recordBytes(sampleFields("Le monete d'oro"), {"c"})));
        AccessibleEvents events;
        if (!AccessibleEvents::available())
            QSKIP("Qt's accessibility events cannot be turned on here");
        // Collects the names of the notifications shown since the last clear(). An object already
        // destroyed is skipped, as it can no longer be asked for its role or name.
        const auto spoken = [&events] {
            QStringList out;
            for (const auto &e : events.of({QAccessible::ObjectShow})) {
                QAccessibleInterface *iface = e.object ? QAccessible::queryAccessibleInterface(e.object) : nullptr;
                if (iface && iface->role() == QAccessible::Notification)
                    out.append(iface->text(QAccessible::Name));
            }
            return out;
        };

        mainWindow()->openSearch();
        QLineEdit *words = mainWindow()->searchWindow()->findChild<QLineEdit *>(QStringLiteral("parole"));
        QVERIFY(words);
        QTRY_COMPARE(QApplication::focusWidget(), words);
        events.clear();
        // Six keys in a row must end in one notification. Two of the three titles hold the word,
        // hence "2 unità trovate su 3".
        QTest::keyClicks(words, QStringLiteral("monete"));
        QTRY_COMPARE(spoken(), QStringList{QStringLiteral("2 unità trovate su 3")});
        // One second is left for a late repeat to turn up, which the wait above would not notice,
        // since it stops at the first match.
        QTest::qWait(1000);
        QCOMPARE(spoken().size(), 1);
        QCOMPARE(QApplication::focusWidget(), words);
        events.clear();
        // Adds a second word to the first. A unit must hold every word typed, so "monete zzzz"
        // finds none although "monete" alone found two.
        QTest::keyClicks(words, QStringLiteral(" zzzz"));
        QTRY_COMPARE(spoken(), QStringList{QStringLiteral("Nessuna unità trovata su 3")});
        mainWindow()->searchWindow()->close();

        mainWindow()->activateWindow();
        // The search window has just closed, and the zoom keys need the main window to be active
        // again.
        QTRY_VERIFY(mainWindow()->isActiveWindow());
        events.clear();
        QTest::keyClick(mainWindow()->titleBox(), Qt::Key_Plus, Qt::ControlModifier);
        // Compared without waiting: the notification must have been shown by the time the key has
        // been handled.
        QCOMPARE(spoken(), QStringList{QStringLiteral("125 %")});
        events.clear();
        QTest::keyClick(mainWindow()->titleBox(), Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(spoken(), QStringList{QStringLiteral("100 %")});
        QCOMPARE(QApplication::focusWidget(), mainWindow()->titleBox());
        // The zoom is kept between starts, so the test has to leave it at 100 for the tests that
        // measure windows.
        QCOMPARE(zoom::percent(), 100);
    }

    // Filling the title list at start-up says nothing of titles: the box
    // stays empty, and a reader hears only its name.
    void theEmptyTitleBoxSaysNothingAtStartUp()
    {
        ScratchDir dir;
        // Made before the windows, unlike in most tests here, because the events of the start-up
        // are the ones in question.
        AccessibleEvents events;
        if (!AccessibleEvents::available())
            QSKIP("Qt's accessibility events cannot be turned on here");
        ProgramWindows windows;
        QVERIFY(windows.startOn(recordBytes(sampleFields("Contiamo le monete"), {"a"}) +
                                recordBytes(sampleFields("Leggo la spesa"), {"b"})));
        ComboBox *box = mainWindow()->titleBox();
        QTRY_COMPARE(QApplication::focusWidget(), box);
        QCOMPARE(box->text(), QString());
        QStringList said;
        // Changes that carry no text are let through, since a reader has nothing to say for them.
        // Any title put into the line and taken out again would leave its text here.
        for (const auto &e : textChangesOf(events, box)) {
            if (!e.text.isEmpty())
                said.append(e.text);
        }
        QCOMPARE(said, QStringList());
    }

    // The software data have no visible button: Ctrl+D opens them, with the
    // focus on their first box.
    void ctrlDOpensTheSoftwareData()
    {
        ScratchDir dir;
        ProgramWindows windows;
        QVERIFY(windows.startOn(recordBytes(sampleFields("Contiamo le monete"), {"a"})));
        QWidget *shown = nullptr;
        QWidget *focused = nullptr;
        // Set up before the key is sent, because the dialog is modal and keyClick() does not
        // return while it is open. The callback notes what is shown and where the focus is, then
        // closes the dialog; without that click the test would hang.
        whenModalShown([&](QWidget *dialog) {
            shown = dialog;
            focused = QApplication::focusWidget();
            softwareDialog()->closeButton()->click();
        });
        QTest::keyClick(mainWindow()->titleBox(), Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(shown, softwareDialog());
        QCOMPARE(focused, fieldBox("nome_prodotto"));
        // The key has returned by now, so this shows that "Ritorna" did close the dialog.
        QVERIFY(!softwareDialog()->isVisible());
    }

    // The keys of buttons that never take the focus are said where the focus
    // starts, and where it is once a title is picked (the box's text line),
    // together with the box's name.
    void theTitleBoxNamesEveryKey()
    {
        // Needs no program folder: the two titles are set by hand, and what is tested is the
        // description of the box, not the units.
        ProgramWindows windows;
        ComboBox *box = mainWindow()->titleBox();
        box->setItems({"Contiamo le monete", "Leggo la spesa"});
        // Kept while the box is still empty, then compared with what the text line says after a
        // pick: the two descriptions must be the same text.
        const QString keys = accessibleOf(box)->text(QAccessible::Description);
        for (const char *key : {"Alt+L", "Alt+E", "Ctrl+F", "Ctrl+P", "Ctrl+D"})
            QVERIFY2(keys.contains(QLatin1String(key)), key);
        box->setItemIndex(1);
        QAccessibleInterface *line = accessibleOf(box->lineEdit());
        QCOMPARE(line->text(QAccessible::Name), QStringLiteral("Titolo unit\u00E0"));
        QCOMPARE(line->text(QAccessible::Description), keys);
        QCOMPARE(line->text(QAccessible::Value), QStringLiteral("Leggo la spesa"));
    }

    // Showing a unit tells a reader only of the text changes of the box that
    // holds the focus (a hundred others kept it from saying the title for
    // half a second); the other boxes are read when the reader gets there,
    // and once shown they tell their changes again.
    void showingAUnitTellsTheTextChangesOfTheFocusedBoxOnly()
    {
        ScratchDir dir;
        AccessibleEvents events;
        if (!AccessibleEvents::available())
            QSKIP("Qt's accessibility events cannot be turned on here");
        ProgramWindows windows;
        // The fields of the second unit are kept in a variable so that its school code, at index
        // 1, can be compared with what the box shows.
        std::vector<std::string> second = sampleFields("Leggo la spesa");
        QVERIFY(windows.startOn(recordBytes(sampleFields("Contiamo le monete"), {"a"}) + recordBytes(second, {"b"})));
        ComboBox *box = mainWindow()->titleBox();
        // The focus may be reported on the combo box or on a widget inside it, and either will do
        // here.
        QTRY_VERIFY(box->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == box);
        const QList<QAccessible::Event> textChanges{QAccessible::TextInserted, QAccessible::TextRemoved,
                                                    QAccessible::TextUpdated, QAccessible::TextCaretMoved};
        events.clear();
        // The first press loads the first unit and the second replaces it with the other, so both
        // filling the boxes and refilling them are covered.
        QTest::keyClick(box, Qt::Key_Down);
        QTest::keyClick(box, Qt::Key_Down);
        auto *school = fieldBox<Edit>("codice_scuola");
        QCOMPARE(school->value(), QString::fromStdString(second[1]));
        const QList<AccessibleEvents::Event> told = events.of(textChanges);
        // The loop below would pass on an empty list, so at least one change must have been told.
        QVERIFY(!told.isEmpty());
        for (const AccessibleEvents::Event &e : told)
            QVERIFY2(e.object == box || e.object == box->lineEdit(),
                     qPrintable(e.object ? e.object->objectName() : QStringLiteral("(gone)")));
        // The box tells what it holds when asked.
        QCOMPARE(accessibleOf(school)->text(QAccessible::Value), school->value());

        // Whatever keeps the other boxes quiet while a unit is loaded must be lifted afterwards: a
        // single change made now has to be heard from the school code's box.
        events.clear();
        school->setValue(QStringLiteral("RMEE000000"));
        bool schoolTold = false;
        for (const AccessibleEvents::Event &e : events.of(textChanges))
            schoolTold = schoolTold || e.object == school;
        QVERIFY(schoolTold);
    }

    // The search words are read to their last character, selected or not
    // (Qt's own interface for a plain box gives empty attribute runs, and a
    // reader then drops it: "lettur selected").
    void theSearchWordsAreReadToTheLastCharacter()
    {
        ScratchDir dir;
        ProgramWindows windows;
        QVERIFY(windows.startOn(recordBytes(sampleFields("Contiamo le monete"), {"a"})));
        mainWindow()->openSearch();
        auto *words = mainWindow()->searchWindow()->findChild<QLineEdit *>(QStringLiteral("parole"));
        QVERIFY(words);
        QTest::keyClicks(words, QStringLiteral("lettura"));
        // With everything selected, the selection and the attribute run are both tested at the end
        // of the word, where the last letter is easily lost.
        words->selectAll();
        QAccessibleTextInterface *chars = accessibleOf(words)->textInterface();
        QVERIFY(chars);
        int start = -1;
        int end = -1;
        // Selection 0 is the first and only one in a line edit. Its end lies one past the last
        // character, so for "lettura" the range is 0 to 7.
        chars->selection(0, &start, &end);
        QCOMPARE(chars->text(start, end), QStringLiteral("lettura"));
        const int last = chars->characterCount() - 1;
        chars->attributes(last, &start, &end);
        QVERIFY2(start <= last && last < end, qPrintable(QStringLiteral("%1..%2").arg(start).arg(end)));
        mainWindow()->searchWindow()->close();
    }

    // ---- zoom -----------------------------------------------------------

    void zoomScalesEveryWindowAsAWhole_data()
    {
        // Each press adds 25 to 100, so 4 presses give 200. Ten would make 350, but the zoom stops
        // at 300.
        QTest::addColumn<int>("presses");
        QTest::addColumn<int>("percent");
        QTest::newRow("125 %") << 1 << 125;
        QTest::newRow("150 %") << 2 << 150;
        QTest::newRow("200 %") << 4 << 200;
        QTest::newRow("300 %, no further") << 10 << 300;
    }

    // Measures the windows at 100 %, zooms with the keyboard and compares each placed control with
    // its scaled place; then makes the windows a second time, to see that the zoom was kept, and
    // takes it back to 100.
    void zoomScalesEveryWindowAsAWhole()
    {
        QFETCH(int, presses);
        QFETCH(int, percent);
        ScratchDir dir;
        writeProgramFolder(recordBytes(sampleFields("Contiamo le monete"), {}));
        ReportLog log;
        std::map<QWidget *, QRect> design;
        std::map<QWidget *, QSize> sizes;
        // The maps are keyed by widgets that die with the first block. The main window's size is
        // therefore copied out, to be compared with the new windows in the second.
        QSize mainSize;
        {
            ProgramWindows windows;
            QCOMPARE(zoom::percent(), 100);
            for (QWidget *w : {static_cast<QWidget *>(mainWindow()), static_cast<QWidget *>(readmeDialog()),
                               static_cast<QWidget *>(softwareDialog())})
                sizes[w] = w->size();
            mainSize = mainWindow()->size();
            for (QWidget *w : {static_cast<QWidget *>(mainWindow()), static_cast<QWidget *>(readmeDialog()),
                               static_cast<QWidget *>(softwareDialog())})
                design.merge(placedControls(w));
            // Guards the comparison below: if the controls lost the property that marks them, the
            // map would be empty and the loop would check nothing.
            QVERIFY(design.size() > 60);
            QVERIFY(windows.start());
            QVERIFY(QTest::qWaitForWindowActive(mainWindow()));
            // From whatever control has the focus: a text box keeps its typed
            // keys, not these.
            fieldBox<Edit>("classe")->setFocus();
            for (int i = 0; i < presses; ++i)
                QTest::keyClick(fieldBox<Edit>("classe"), Qt::Key_Plus, Qt::ControlModifier);
            QCOMPARE(zoom::percent(), percent);
            // The plus sign must not have ended up in the box as typed text.
            QCOMPARE(fieldBox<Edit>("classe")->value(), QString());
            for (const auto &[control, place] : design) {
                // A label may be wider, to show its caption whole.
                if (qobject_cast<QLabel *>(control)) {
                    QCOMPARE(control->pos(), zoomed(place, percent).topLeft());
                    QCOMPARE(control->height(), zoomed(place, percent).height());
                    QVERIFY(control->width() >= zoomed(place, percent).width());
                } else {
                    QCOMPARE(control->geometry(), zoomed(place, percent));
                }
            }
            for (const auto &[window, size] : sizes)
                QCOMPARE(window->size(), zoomed(QRect(QPoint(0, 0), size), percent).size());
            // Fonts are rounded down, while places are rounded to the nearest pixel: 11 pixels at
            // 125 % are 13.75 and give 13, at 150 % they are 16.5 and give 16. Text thus grows no
            // faster than the control around it.
            const int pixels = static_cast<int>(std::floor(11 * percent / 100.0));
            QCOMPARE(QFontInfo(fieldBox<Edit>("codice_scuola")->font()).pixelSize(), pixels);
            QCOMPARE(fieldBox<RadioGroup>("categoria")->button(2)->font().pixelSize(), pixels);
            QCOMPARE(readmeDialog()->textBox()->font().pixelSize(), pixels);
            // Nothing is cut: every caption still fits its control.
            for (auto *label : mainWindow()->findChildren<QLabel *>())
                QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(label->objectName()));
            for (auto *box : mainWindow()->findChildren<CheckBox *>()) {
                // Font and style changes may leave events in the queue that alter the size hint,
                // so they are delivered before it is read. The extra pixel allows for rounding.
                QApplication::sendPostedEvents();
                QVERIFY2(box->sizeHint().width() <= box->width() + 1, qPrintable(box->objectName()));
            }
            // Kept for the next start.
            QCOMPARE(QSettings(QStringLiteral("Orbelo"), QStringLiteral("Orbelo")).value("zoom/percent").toInt(),
                     percent);
        }
        {
            // Stands for the next start of the program: new windows must open at the zoom saved by
            // the first block, without a key being pressed.
            ProgramWindows windows;
            QCOMPARE(mainWindow()->size(), zoomed(QRect(QPoint(0, 0), mainSize), percent).size());
            QCOMPARE(mainWindow()->titleBox()->geometry(), zoomed(QRect(6, 15, 256, 21), percent));
            softwareDialog()->show();
            softwareDialog()->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(softwareDialog()));
            fieldBox<Edit>("nome_prodotto")->setFocus();
            QTest::keyClick(fieldBox<Edit>("nome_prodotto"), Qt::Key_Minus, Qt::ControlModifier);
            // One step down from any of the rows: 300 goes to 275, and 125 back to 100.
            QCOMPARE(zoom::percent(), percent - 25);
            QTest::keyClick(fieldBox<Edit>("nome_prodotto"), Qt::Key_0, Qt::ControlModifier);
            QCOMPARE(zoom::percent(), 100);
            // The design's own numbers must come back exactly. A zoom worked out from the current
            // places instead of the original ones would gather rounding errors here.
            QCOMPARE(mainWindow()->titleBox()->geometry(), QRect(6, 15, 256, 21));
            QCOMPARE(fieldBox<Edit>("nome_prodotto")->geometry(), QRect(8, 32, 121, 21));
            QTest::keyClick(fieldBox<Edit>("nome_prodotto"), Qt::Key_Minus, Qt::ControlModifier);
            // 100 is also the lowest zoom, so another minus changes nothing. The setting is left
            // at 100, which the next row expects when it begins.
            QCOMPARE(zoom::percent(), 100);
        }
    }
};

ORBELO_GUI_TEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
