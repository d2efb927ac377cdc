// The main window as built: its controls, their places and flags, its lists
// and its title list.
#include "checkbox.h"
#include "combobox.h"
#include "edit.h"
#include "errors.h"
#include "fieldbinding.h"
#include "fieldtable.h"
#include "groupbox.h"
#include "guitest.h"
#include "label.h"
#include "maskedit.h"
#include "memo.h"
#include "programwindows.h"
#include "scratchdir.h"
#include "speedbutton.h"

#include <QAccessible>
#include <QTest>

// Each test builds its own ProgramWindows, so nothing typed or loaded in one test reaches the
// next. Controls are reached by object name or by field key, which ties these checks to both the
// names and the field table.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Every field's control is captioned (on screen, and so for a screen
    // reader) with the field table's caption: no caption is typed twice.
    void everyFieldIsCaptionedAsTheFieldTableSays()
    {
        ProgramWindows windows;
        for (const unitfile::FieldSpec &f : unitfile::fieldTable()) {
            QWidget *control = fieldbinding::control(f.position, *mainWindow(), *softwareDialog());
            // Asks for the name a screen reader would be given, whichever way the caption is
            // attached to the control. The interface may be null, so it is checked before use.
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(control);
            QVERIFY(iface);
            QCOMPARE(iface->text(QAccessible::Name), QString::fromUtf8(f.label));
        }
        // The timing captions are the check boxes' own text; box 0 belongs to row 0 of the timing
        // rows, and so on.
        const QStringList timing = {mainWindow()->timingBox(0)->text(), mainWindow()->timingBox(1)->text(),
                                    mainWindow()->timingBox(2)->text()};
        for (std::size_t row = 0; row < unitfile::timingRows().size(); ++row)
            QCOMPARE(timing[static_cast<int>(row)], QString::fromUtf8(unitfile::timingRows()[row].caption));
        QCOMPARE(child<Label>(mainWindow(), "Label17")->text(), QString::fromUtf8(unitfile::kNarrativeCaption));
    }

    // The frames that stand for a section of the unit are headed as the
    // printed page and the web page head it, and hold its fields.
    void sectionFramesAreHeadedAsTheFieldTableSays()
    {
        ProgramWindows windows;
        using S = unitfile::FieldSection;
        // The window is part of each entry because frame names repeat: GroupBox3 is an untitled
        // frame in the main window and the devices frame in the software dialog.
        const struct {
            QWidget *window;
            const char *frame;
            S section;
            const char *field;
        } frames[] = {
            {mainWindow(), "GroupBox1", S::School, "codice_scuola"},
            {mainWindow(), "GroupBox2", S::Pupil, "classe"},
            {mainWindow(), "GroupBox9", S::Timing, "giornaliera_ore"},
            {softwareDialog(), "GroupBox3", S::Devices, "scheda_audio"},
            {softwareDialog(), "GroupBox5", S::Commercial, "costo"},
        };
        for (const auto &f : frames) {
            auto *frame = child<GroupBox>(f.window, f.frame);
            QCOMPARE(frame->title(), QString::fromUtf8(unitfile::sectionHeading(f.section)));
            // Ties the sample field to the section first; otherwise the check below could pass
            // with a field of another section.
            QCOMPARE(unitfile::fieldByKey(f.field)->section, f.section);
            // Holds at any depth, so the field may sit in a frame nested inside this one.
            QVERIFY2(frame->isAncestorOf(fieldBox(f.field)), f.field);
        }
    }

    // Each row is one run of the test below. The row's name is the control's object name, by which
    // the test finds it, so it must match exactly.
    void controlsStandWhereTheDesignPutsThem_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("visible");
        // The defaults suit the common case, a visible control that is not read-only, so only the
        // exceptions spell the flags out.
        const auto row = [](const char *name, const char *kind, const char *parent, QRect g, bool ro = false,
                            bool visible = true) {
            QTest::newRow(name) << QString::fromLatin1(kind) << QString::fromLatin1(parent) << g << ro << visible;
        };
        // Three of the buttons, this one, SpeedButton1 and SpeedButton3, are expected hidden when
        // the window opens. The read-only flag means nothing for a button and is not looked at.
        row("sbsalva", "SpeedButton", "Form1", {484, 143, 59, 25}, false, false);
        row("SpeedButton1", "SpeedButton", "Form1", {344, 144, 74, 25}, false, false);
        row("SpeedButton2", "SpeedButton", "Form1", {547, 143, 54, 25});
        row("SpeedButton3", "SpeedButton", "Form1", {419, 143, 63, 25}, false, false);
        row("SpeedButton4", "SpeedButton", "Form1", {40, 72, 73, 25});
        row("GroupBox1", "GroupBox", "Form1", {0, 2, 186, 65});
        row("Label1", "Label", "GroupBox1", {8, 16, 92, 13});
        row("Edit1", "Edit", "GroupBox1", {7, 32, 130, 21}, true);
        row("GroupBox2", "GroupBox", "Form1", {0, 108, 336, 66});
        row("Label4", "Label", "GroupBox2", {96, 16, 92, 13});
        row("Label5", "Label", "GroupBox2", {8, 16, 52, 13});
        // The only edit box expected to accept typing from the start; the other edits, the mask
        // edits and the memo begin read-only.
        row("Edit5", "Edit", "GroupBox2", {16, 33, 41, 21});
        row("CBtiphand", "ComboBox", "GroupBox2", {64, 32, 233, 21});
        row("GroupBox3", "GroupBox", "Form1", {184, 2, 153, 112});
        row("Label2", "Label", "GroupBox3", {4, 9, 52, 13});
        row("Label3", "Label", "GroupBox3", {70, 8, 70, 13});
        row("Label7", "Label", "GroupBox3", {15, 48, 110, 13});
        row("Edit2", "Edit", "GroupBox3", {7, 25, 57, 21}, true);
        row("Edit3", "Edit", "GroupBox3", {69, 24, 73, 21}, true);
        row("Edit4", "Edit", "GroupBox3", {4, 62, 129, 21}, true);
        // Neighbouring frames overlap slightly: GroupBox3 ends at x = 184 + 153 = 337, while this
        // one begins at 335. The overlap is part of the expected figures.
        row("GroupBox4", "GroupBox", "Form1", {335, 2, 269, 47});
        row("cbtitoli", "ComboBox", "GroupBox4", {6, 15, 256, 21});
        row("GroupBox5", "GroupBox", "Form1", {335, 44, 270, 57});
        row("CBarea", "ComboBox", "GroupBox5", {4, 20, 254, 21});
        row("GroupBox6", "GroupBox", "Form1", {0, 172, 607, 253});
        row("Label11", "Label", "GroupBox6", {7, 17, 133, 13});
        row("Label16", "Label", "GroupBox6", {153, 16, 98, 13});
        row("Label17", "Label", "GroupBox6", {10, 148, 102, 13});
        row("Label10", "Label", "GroupBox6", {4, 56, 75, 13});
        row("CBspazi", "ComboBox", "GroupBox6", {4, 31, 145, 21});
        row("CBstrum", "ComboBox", "GroupBox6", {153, 32, 145, 21});
        row("Memo1", "Memo", "GroupBox6", {7, 167, 592, 82}, true);
        row("lavoro", "Edit", "GroupBox6", {4, 72, 289, 21}, true);
        row("GroupBox8", "GroupBox", "GroupBox6", {305, 0, 301, 161});
        row("Label21", "Label", "GroupBox8", {226, 49, 52, 13});
        row("Label19", "Label", "GroupBox8", {235, 93, 42, 13});
        row("CBmodalita", "ComboBox", "GroupBox8", {16, 24, 273, 21});
        row("megc", "MaskEdit", "GroupBox8", {243, 65, 25, 21}, true);
        row("metl", "MaskEdit", "GroupBox8", {239, 109, 31, 21}, true);
        // Places are relative to the parent, so nested ones add up: this frame stands at x = 0 +
        // 305 + 8 = 313 and y = 172 + 0 + 56 = 228 in the window, and mesgh inside it at 455, 249.
        row("GroupBox9", "GroupBox", "GroupBox8", {8, 56, 209, 97});
        row("Label6", "Label", "GroupBox9", {144, 8, 17, 13});
        row("Label9", "Label", "GroupBox9", {176, 8, 17, 13});
        row("CheckBox5", "CheckBox", "GroupBox9", {3, 20, 128, 17});
        row("CheckBox6", "CheckBox", "GroupBox9", {3, 46, 128, 17});
        row("CheckBox7", "CheckBox", "GroupBox9", {3, 69, 128, 17});
        row("mesgh", "MaskEdit", "GroupBox9", {142, 21, 19, 21}, true);
        row("mesgm", "MaskEdit", "GroupBox9", {174, 21, 19, 21}, true);
        row("messh", "MaskEdit", "GroupBox9", {142, 45, 19, 21}, true);
        row("messm", "MaskEdit", "GroupBox9", {174, 45, 19, 21}, true);
        row("mesmh", "MaskEdit", "GroupBox9", {142, 68, 19, 21}, true);
        row("mesmm", "MaskEdit", "GroupBox9", {174, 68, 19, 21}, true);
        row("GroupBox7", "GroupBox", "Form1", {335, 88, 271, 49});
        row("CBabilita", "ComboBox", "GroupBox7", {8, 17, 251, 21});
    }

    void controlsStandWhereTheDesignPutsThem()
    {
        QFETCH(QString, kind);
        QFETCH(QString, parent);
        QFETCH(QRect, geometry);
        QFETCH(bool, readOnly);
        QFETCH(bool, visible);
        ProgramWindows windows;
        // isVisible is true only once the window itself is shown, so without this every row
        // expected visible would fail.
        mainWindow()->show();
        auto *control = mainWindow()->findChild<QWidget *>(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(control);
        // Compares the exact class name, so a control of a derived class with its own meta-object
        // would fail where a cast would pass.
        QCOMPARE(QString::fromLatin1(control->metaObject()->className()), kind);
        QCOMPARE(control->parentWidget()->objectName(), parent);
        QCOMPARE(control->isVisible(), visible);
        if (kind == QLatin1String("Label")) {
            // Labels grow to fit their text in the replacement font.
            QCOMPARE(control->pos(), geometry.topLeft());
            QVERIFY(control->width() >= geometry.width());
        } else {
            QCOMPARE(control->geometry(), geometry);
        }
        // The cast gives null for controls that are not line edits, which skips the check; the
        // memo has its own below.
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            QCOMPARE(edit->isReadOnly(), readOnly);
        if (auto *memo = qobject_cast<QPlainTextEdit *>(control))
            QCOMPARE(memo->isReadOnly(), readOnly);
        // Combo boxes have no read-only column to meet; they must accept typed text whatever the
        // row says.
        if (auto *combo = qobject_cast<ComboBox *>(control))
            QVERIFY(combo->isEditable());
    }

    void windowCaptionsAndFrames()
    {
        ProgramWindows windows;
        QCOMPARE(mainWindow()->windowTitle(), QStringLiteral("U.D. per aluni in situazini di Handicap-Orbelo"));
        // Titles are compared character for character, so the double blank counts.
        QCOMPARE(child<GroupBox>(mainWindow(), "GroupBox6")->title(),
                 QStringLiteral("Approfondimento  Unità Didattica"));
        QCOMPARE(child<GroupBox>(mainWindow(), "GroupBox7")->title(),
                 QStringLiteral("Abilità che si vuole  stimolare/potenziare"));
        QCOMPARE(child<GroupBox>(mainWindow(), "GroupBox3")->title(), QString());
        // The ampersand is part of the stored text: it marks the shortcut letter and is not drawn.
        QCOMPARE(mainWindow()->quitButton()->text(), QStringLiteral("&Esci"));
        QCOMPARE(mainWindow()->newButton()->text(), QStringLiteral("&Nuovo"));
        QCOMPARE(mainWindow()->readmeButton()->text(), QStringLiteral("&Leggimi"));
        QCOMPARE(mainWindow()->timingBox(1)->text(), QStringLiteral("Scansione settimanale"));
        // Right-to-left layout puts the box on the right of its caption, next to the hour and
        // minute boxes.
        QCOMPARE(mainWindow()->timingBox(1)->layoutDirection(), Qt::RightToLeft);
        // A label's buddy receives the focus when the label's shortcut is pressed, so each label
        // must point at the control it captions.
        QCOMPARE(child<Label>(mainWindow(), "Label1")->buddy(), fieldBox<Edit>("codice_scuola"));
        QCOMPARE(child<Label>(mainWindow(), "Label17")->buddy(), mainWindow()->narrativeBox());
        // -1 stands for no unit chosen; a chosen one is counted from 0.
        QCOMPARE(mainWindow()->unitToReplace(), -1);
        // The whole design fits the client area.
        for (QWidget *child : mainWindow()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            QVERIFY2(mainWindow()->rect().contains(child->geometry()), qPrintable(child->objectName()));
    }

    void everyButtonHasItsPicture()
    {
        ProgramWindows windows;
        for (SpeedButton *b : mainWindow()->findChildren<SpeedButton *>()) {
            // An icon without a picture yields a null pixmap, so this catches an image that failed
            // to load.
            QVERIFY2(!b->icon().pixmap(16, 16).isNull(), qPrintable(b->objectName()));
            // A click on such a button leaves the focus in the field being edited, and the button
            // stays out of the tab order.
            QVERIFY(b->focusPolicy() == Qt::NoFocus);
        }
    }

    void tabOrderFollowsTheDesign()
    {
        ProgramWindows windows;
        // The order starts at the title box, where the walk below begins. Each timing check box is
        // followed by its own hour and minute boxes.
        const QStringList expected = {
            "cbtitoli", "Edit1",     "Edit2",     "Edit3",   "Edit4",  "Edit5",      "CBtiphand",
            "CBarea",   "CBabilita", "CBspazi",   "CBstrum", "lavoro", "CBmodalita", "CheckBox5",
            "mesgh",    "mesgm",     "CheckBox6", "messh",   "messm",  "CheckBox7",  "mesmh",
            "mesmm",    "megc",      "metl",      "Memo1",
        };
        QStringList chain;
        QWidget *w = mainWindow()->titleBox();
        // Qt's focus chain is a ring, so the walk ends when it is back at the title box. The test
        // comes after the step because the walk also starts there. The limit of 100 stops a walk
        // that keeps collecting names without coming back.
        do {
            // The chain also holds labels, frames and unnamed inner widgets; only named widgets
            // that Tab can reach are compared.
            if (w->focusPolicy() & Qt::TabFocus && !w->objectName().isEmpty())
                chain.append(w->objectName());
            w = w->nextInFocusChain();
        } while (w != mainWindow()->titleBox() && chain.size() < 100);
        QCOMPARE(chain, expected);
    }

    void initialContents()
    {
        ProgramWindows windows;
        // Only loadTitles fills this list, and it has not been called, so no catalogue is needed
        // here.
        QCOMPARE(mainWindow()->titleBox()->count(), 0);
        QCOMPARE(fieldBox<ComboBox>("tipologia_handicap")->count(), 0);
        QCOMPARE(fieldBox<ComboBox>("area")->count(), 16);
        QCOMPARE(fieldBox<ComboBox>("area")->item(0), QStringLiteral("ABILITA' ARITMETICHE"));
        QCOMPARE(fieldBox<ComboBox>("spazio")->count(), 10);
        QCOMPARE(fieldBox<ComboBox>("spazio")->item(7), QStringLiteral("Laboratorio Tecnica"));
        QCOMPARE(fieldBox<ComboBox>("strumenti")->count(), 13);
        QCOMPARE(fieldBox<ComboBox>("strumenti")->item(2), QStringLiteral("Computer"));
        QCOMPARE(fieldBox<ComboBox>("modalita")->count(), 7);
        QCOMPARE(fieldBox<ComboBox>("abilita")->count(), 34);
        QCOMPARE(fieldBox<ComboBox>("abilita")->item(12), QStringLiteral("L'uomo e l'ambiente"));
        QCOMPARE(fieldBox<ComboBox>("abilita")->item(24), QStringLiteral("rganizzazione di sequenze"));
        for (ComboBox *box : mainWindow()->findChildren<ComboBox *>()) {
            QCOMPARE(box->text(), QString());
            // -1 means no list entry is chosen, which a box with empty text alone would not prove.
            QCOMPARE(box->itemIndex(), -1);
        }
        // An empty mask edit gives one blank for each place of its mask, not an empty string:
        // three here, four and two below.
        QCOMPARE(fieldBox<MaskEdit>("giorni_totali")->value(), QStringLiteral("   "));
        QCOMPARE(fieldBox<MaskEdit>("ore_totali")->value(), QStringLiteral("    "));
        QCOMPARE(fieldBox<MaskEdit>("giornaliera_minuti")->value(), QStringLiteral("  "));
        QCOMPARE(mainWindow()->narrativeBox()->lineCount(), 0);
    }

    void titleIndexFillsTheTitleBox()
    {
        ScratchDir dir;
        ProgramWindows windows;
        // Three records, the second titled with a Windows-1252 accent and the third with no title.
        // The untitled one must still get an entry, or list positions would no longer match record
        // numbers.
        writeFile("invio.dat", recordBytes(sampleFields("Prima"), {}) + recordBytes(sampleFields("Citt\xE0"), {}) +
                                   recordBytes(sampleFields(""), {}));
        // Typed beforehand so that the final check shows the text being cleared, not merely empty
        // from the start.
        mainWindow()->titleBox()->setText(QStringLiteral("typed"));
        mainWindow()->loadTitles();
        QCOMPARE(mainWindow()->titleBox()->count(), 3);
        QCOMPARE(mainWindow()->titleBox()->item(1), QString::fromUtf8("Città"));
        QCOMPARE(mainWindow()->titleBox()->item(2), QString());
        QCOMPARE(mainWindow()->titleBox()->itemIndex(), -1);
        QCOMPARE(mainWindow()->titleBox()->text(), QString());
    }

    // No catalogue is written in the scratch folder, so the load must throw.
    void titleIndexFailureLeavesTheTextAsItWas()
    {
        ScratchDir dir;
        ProgramWindows windows;
        // Both the list and the text are filled first, so that what the failure removes can be
        // told from what it keeps.
        mainWindow()->titleBox()->setItems({"old"});
        mainWindow()->titleBox()->setText(QStringLiteral("typed"));
        try {
            mainWindow()->loadTitles();
            // Reached only if nothing was thrown; QFAIL records the failure and returns from the
            // test.
            QFAIL("a missing catalogue was read");
        } catch (const unitfile::IoError &e) {
            QCOMPARE(e.code(), 2);
        }
        // The old titles are gone even though the load failed, while the typed text survives: a
        // failed load is not a complete undo.
        QCOMPARE(mainWindow()->titleBox()->count(), 0);
        QCOMPARE(mainWindow()->titleBox()->text(), QStringLiteral("typed"));
    }
};

// The moc output is included after the class because a class with Q_OBJECT defined in a .cpp file
// needs its generated code in the same translation unit.
ORBELO_GUI_TEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
