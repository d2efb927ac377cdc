/*
 * Builds the main window and ties its controls to the commands of the class. The constructor makes
 * the controls, fills the choice lists, sets the tab order and connects the handlers, in that
 * order, because the later steps use what createControls made. The title box, narrative box,
 * buttons and timing check boxes are kept in members; the other field controls are found by field
 * key through fieldControl. A timer keeps the title list in step with the file, and the first
 * activation of the window starts the reading of the catalogue folder.
 */
#include "mainwindow.h"

#include "accelerators.h"
#include "checkbox.h"
#include "combobox.h"
#include "controlplacement.h"
#include "edit.h"
#include "errorreport.h"
#include "fieldbinding.h"
#include "fieldcaptions.h"
#include "fieldtable.h"
#include "groupbox.h"
#include "label.h"
#include "maskedit.h"
#include "memo.h"
#include "readmedialog.h"
#include "searchwindow.h"
#include "softwaredialog.h"
#include "speedbutton.h"
#include "windowstyle.h"
#include "zoom.h"

#include <QEvent>
#include <QShortcut>
#include <QTimer>

// The folder is handed on as UTF-8, which is what toStdString gives. m_software and m_readme stay
// null until the last lines, so no step before them may use the dialogs. Connecting their handlers
// earlier does no harm, since a key or click is delivered only once events are processed.
MainWindow::MainWindow(const QString &catalogueFolder, QWidget *parent)
    : QWidget(parent), m_catalogue(catalogueFolder.toStdString())
{
    // Read while the windows are made: on a large catalogue that is most of the start.
    m_catalogue.readTitlesAhead();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("U.D. per aluni in situazini di Handicap-Orbelo"));
    setFont(windowstyle::designFont());
    resize(windowstyle::clientSize(QSize(657, 458)));
    createControls();
    fillInitialLists();
    controlplacement::applyTabOrder(this);
    connectHandlers();
    zoom::attach(this);

    // Polling works on network shares too, where change notices may not come.
    auto *follow = new QTimer(this);
    // In milliseconds. A tick with nothing new ends at the changed() test in followCatalogue, and
    // a read that fails with a unitfile::Error is dropped there, to be tried again at a later
    // tick. The search window is followed only while it is visible, and after the title list.
    follow->setInterval(1000);
    connect(follow, &QTimer::timeout, this, [this] {
        followCatalogue();
        if (m_search && m_search->isVisible())
            m_search->followCatalogue();
    });
    follow->start();

    // The dialogs come after the main window, as children that live as long.
    m_software = new SoftwareDialog(this);
    m_readme = new ReadmeDialog(this);
}

namespace {

// The positions of a masked box, as the field stored in it has them.
int widthOf(const char *key)
{
    // The key must be one the field table holds, because the result is used without a test. Taking
    // the width from the table keeps box and stored field the same length if the table changes.
    return unitfile::fieldByKey(key)->width;
}

using fieldcaptions::caption;
using fieldcaptions::section;
using fieldcaptions::timing;

} // namespace

// Each rectangle is x, y, width, height within the parent, so a control inside nested frames adds
// up their offsets. GroupBox9 at 8, 56 lies in GroupBox8 at 305, 0, which lies in GroupBox6 at 0,
// 172: in the window's design units it starts at 313, 228. Moving a frame therefore moves
// everything in it.
void MainWindow::createControls()
{
    // Gives a name to the bare true passed to the boxes below. Edit5, the class, is the one Edit
    // made without it.
    constexpr bool kReadOnly = true;
    using Order = ComboBox::Order;

    m_saveButton = new SpeedButton(this, "sbsalva", {484, 143, 59, 25}, QStringLiteral("Salva"), "save");
    m_softwareButton =
        new SpeedButton(this, "SpeedButton1", {344, 144, 74, 25}, QStringLiteral("Software"), "computer");
    m_quitButton = new SpeedButton(this, "SpeedButton2", {547, 143, 54, 25}, QStringLiteral("&Esci"), "door");
    m_newButton = new SpeedButton(this, "SpeedButton3", {419, 143, 63, 25}, QStringLiteral("&Nuovo"), "bulb");
    m_readmeButton = new SpeedButton(this, "SpeedButton4", {40, 72, 73, 25}, QStringLiteral("&Leggimi"), "book");
    // Hidden, not left out: connectHandlers and the accessors still use these pointers. A child
    // hidden explicitly stays hidden when its window is shown.
    m_saveButton->hide();
    m_softwareButton->hide();
    m_newButton->hide();

    // The object names are the layout's; the field binding finds the field
    // boxes by them.
    auto *school = new GroupBox(this, "GroupBox1", {0, 2, 186, 65}, section(unitfile::FieldSection::School), 1);
    auto *schoolCode = new Edit(school, "Edit1", {7, 32, 130, 21}, 0, kReadOnly);
    // A label takes the box it names as its last argument, so the box has to be made first.
    new Label(school, "Label1", {8, 16, 92, 13}, caption("codice_scuola"), schoolCode);

    auto *pupil = new GroupBox(this, "GroupBox2", {0, 108, 336, 66}, section(unitfile::FieldSection::Pupil), 3);
    auto *form = new Edit(pupil, "Edit5", {16, 33, 41, 21}, 0);
    auto *disability = new ComboBox(pupil, "CBtiphand", {64, 32, 233, 21}, 1);
    new Label(pupil, "Label4", {96, 16, 92, 13}, caption("tipologia_handicap"), disability);
    new Label(pupil, "Label5", {8, 16, 52, 13}, caption("classe"), form);

    auto *record = new GroupBox(this, "GroupBox3", {184, 2, 153, 112}, QString(), 2);
    auto *schoolYear = new Edit(record, "Edit2", {7, 25, 57, 21}, 0, kReadOnly);
    // Read-only stops typing, not the program: newUnit still writes today's date into the
    // data_compilazione field.
    auto *writtenOn = new Edit(record, "Edit3", {69, 24, 73, 21}, 1, kReadOnly);
    auto *writtenBy = new Edit(record, "Edit4", {4, 62, 129, 21}, 2, kReadOnly);
    new Label(record, "Label2", {4, 9, 52, 13}, caption("anno_scolastico"), schoolYear);
    new Label(record, "Label3", {70, 8, 70, 13}, caption("data_compilazione"), writtenOn);
    new Label(record, "Label7", {15, 48, 110, 13}, caption("compilatore"), writtenBy);

    auto *titleFrame = new GroupBox(this, "GroupBox4", {335, 2, 269, 47}, caption("titolo"), 0);
    // Kept in a member, unlike the other combo boxes, because picking, searching, saving and list
    // refreshing all work on it directly.
    m_titleBox = new ComboBox(titleFrame, "cbtitoli", {6, 15, 256, 21}, 0);

    auto *areaFrame = new GroupBox(this, "GroupBox5", {335, 44, 270, 57}, caption("area"), 4);
    auto *area = new ComboBox(areaFrame, "CBarea", {4, 20, 254, 21}, 0, Order::Sorted);

    auto *detail =
        new GroupBox(this, "GroupBox6", {0, 172, 607, 253}, QStringLiteral("Approfondimento  Unità Didattica"), 6);
    auto *place = new ComboBox(detail, "CBspazi", {4, 31, 145, 21}, 0, Order::Sorted);
    auto *tools = new ComboBox(detail, "CBstrum", {153, 32, 145, 21}, 1);
    // printShown reads this box's text blocks itself, so it too is kept in a member.
    m_narrativeBox = new Memo(detail, "Memo1", {7, 167, 592, 82}, 4, kReadOnly);
    auto *work = new Edit(detail, "lavoro", {4, 72, 289, 21}, 2, kReadOnly);
    new Label(detail, "Label11", {7, 17, 133, 13}, caption("spazio"), place);
    new Label(detail, "Label16", {153, 16, 98, 13}, caption("strumenti"), tools);
    new Label(detail, "Label17", {10, 148, 102, 13}, QString::fromUtf8(unitfile::kNarrativeCaption), m_narrativeBox);
    new Label(detail, "Label10", {4, 56, 75, 13}, caption("lavoro"), work);

    auto *groupingFrame = new GroupBox(detail, "GroupBox8", {305, 0, 301, 161}, caption("modalita"), 3);
    auto *grouping = new ComboBox(groupingFrame, "CBmodalita", {16, 24, 273, 21}, 0, Order::Sorted);
    auto *days = new MaskEdit(groupingFrame, "megc", {243, 65, 25, 21}, 2, widthOf("giorni_totali"), kReadOnly);
    auto *hours = new MaskEdit(groupingFrame, "metl", {239, 109, 31, 21}, 3, widthOf("ore_totali"), kReadOnly);
    new Label(groupingFrame, "Label21", {226, 49, 52, 13}, caption("giorni_totali"), days);
    new Label(groupingFrame, "Label19", {235, 93, 42, 13}, caption("ore_totali"), hours);

    auto *timingFrame =
        new GroupBox(groupingFrame, "GroupBox9", {8, 56, 209, 97}, section(unitfile::FieldSection::Timing), 1);
    const auto left = CheckBox::Caption::Left;
    // The index is the row: 0 daily, 1 weekly, 2 longer period, the same order as timing() and the
    // times table below. The numbers 0, 3 and 6 leave places for the time boxes of each row, 1 and
    // 2, 4 and 5, 7 and 8, so that counting up goes along one row before the next.
    m_timingBoxes = {
        new CheckBox(timingFrame, "CheckBox5", {3, 20, 128, 17}, timing(0), 0, left),
        new CheckBox(timingFrame, "CheckBox6", {3, 46, 128, 17}, timing(1), 3, left),
        new CheckBox(timingFrame, "CheckBox7", {3, 69, 128, 17}, timing(2), 6, left),
    };
    // Hours and minutes of each timing row; the weekly minutes are never
    // stored, so that box is as wide as the hours beside it.
    const std::array<std::array<MaskEdit *, 2>, 3> times = {{
        {new MaskEdit(timingFrame, "mesgh", {142, 21, 19, 21}, 1, widthOf("giornaliera_ore"), kReadOnly),
         new MaskEdit(timingFrame, "mesgm", {174, 21, 19, 21}, 2, widthOf("giornaliera_minuti"), kReadOnly)},
        {new MaskEdit(timingFrame, "messh", {142, 45, 19, 21}, 4, widthOf("settimanale_ore"), kReadOnly),
         new MaskEdit(timingFrame, "messm", {174, 45, 19, 21}, 5, widthOf("settimanale_ore"), kReadOnly)},
        {new MaskEdit(timingFrame, "mesmh", {142, 68, 19, 21}, 7, widthOf("superiore_ore"), kReadOnly),
         new MaskEdit(timingFrame, "mesmm", {174, 68, 19, 21}, 8, widthOf("superiore_minuti"), kReadOnly)},
    }};
    // These two head a whole column, so they are tied to no single box; the time boxes get their
    // names in the loop further down.
    new Label(timingFrame, "Label6", {144, 8, 17, 13}, QStringLiteral("Ore"));
    new Label(timingFrame, "Label9", {176, 8, 17, 13}, QStringLiteral("Min"));

    auto *skillFrame = new GroupBox(this, "GroupBox7", {335, 88, 271, 49}, caption("abilita"), 5);
    auto *skill = new ComboBox(skillFrame, "CBabilita", {8, 17, 251, 21}, 0, Order::Sorted);

    // Boxes whose only caption is their frame's are named after it; the
    // time boxes after their row and column headings.
    m_titleBox->setAccessibleName(titleFrame->title());
    area->setAccessibleName(areaFrame->title());
    skill->setAccessibleName(skillFrame->title());
    grouping->setAccessibleName(groupingFrame->title());
    // Pairs check box and time boxes by index alone, so both arrays must keep the same row order.
    // Row 1, for example, gives messh the weekly caption followed by ", ore" and messm the same
    // caption followed by ", minuti".
    for (std::size_t row = 0; row < times.size(); ++row) {
        times[row][0]->setAccessibleName(m_timingBoxes[row]->text() + QStringLiteral(", ore"));
        times[row][1]->setAccessibleName(m_timingBoxes[row]->text() + QStringLiteral(", minuti"));
    }
    m_titleBox->enableTypeToFind();
}

QWidget *MainWindow::fieldControl(std::string_view key) const
{
    // Uses the lookup that needs no dialog, because fillInitialLists comes here from the
    // constructor while m_software is still null.
    return fieldbinding::mainWindowControl(key, *this);
}

// These lists serve until the first activation, when loadCatalogueFolder clears all five. It does
// so after loading the readme, so if that read throws, they stay as set here. The
// tipologia_handicap box gets no list here. Each key must belong to a field held by a ComboBox:
// field() gives null for a control of another kind, and the result is used at once.
void MainWindow::fillInitialLists()
{
    field<ComboBox>("area")->setItems({
        QStringLiteral("ABILITA' ARITMETICHE"),
        QStringLiteral("ABILITA' VISIVO-MOTORIE"),
        QStringLiteral("ATTENZIONE"),
        QStringLiteral("COMPETENZE UDITIVE"),
        QStringLiteral("COMPETENZE VISIVE"),
        QStringLiteral("GEOGRAFIA"),
        QStringLiteral("GEOMETRIA"),
        QStringLiteral("LETTURA"),
        QStringLiteral("LINGUAGGIO SCRITTO"),
        QStringLiteral("LOGICA MATEMATICA"),
        QStringLiteral("MEMORIA"),
        QStringLiteral("ORGANIZZAZIONE TEMPORALE"),
        QStringLiteral("ORIENTAMENTO SPAZIALE"),
        QStringLiteral("SCIENZE"),
        QStringLiteral("STORIA"),
        QStringLiteral("STRATEGIE DI RICERCA"),
    });
    field<ComboBox>("spazio")->setItems({
        QStringLiteral("Appositamente attrezzato"),
        QStringLiteral("Aula di classe"),
        QStringLiteral("Giardino asfaltato"),
        QStringLiteral("Giardino in terra"),
        QStringLiteral("Laboratorio Ceramica"),
        QStringLiteral("Laboratorio Scientifico"),
        QStringLiteral("Laboratorio teatrale"),
        QStringLiteral("Laboratorio Tecnica"),
        QStringLiteral("Palestra"),
        QStringLiteral("Prato"),
    });
    // This box is made without Order::Sorted, unlike the other four filled here, and its entries
    // are not in alphabetical order.
    field<ComboBox>("strumenti")
        ->setItems({
            QStringLiteral("Carta e penna"),
            QStringLiteral("Lavagna"),
            QStringLiteral("Computer"),
            QStringLiteral("Video proiettore"),
            QStringLiteral("Video cassette"),
            QStringLiteral("Libri di classe"),
            QStringLiteral("Libri specifici"),
            QStringLiteral("Forbici, colla, righe ecc."),
            QStringLiteral("Plastilina e attrezzi"),
            QStringLiteral("Carta pesta e attrezzi"),
            QStringLiteral("Creta e attrezzi"),
            QStringLiteral("Legno e attrezzi"),
            QStringLiteral("Strumenti appositi"),
        });
    field<ComboBox>("modalita")
        ->setItems({
            QStringLiteral("Individuale"),
            QStringLiteral("Sempre diversi della classe"),
            QStringLiteral("Sempre diversi non solo di classe"),
            QStringLiteral("Stabile di classe"),
            QStringLiteral("Stabile non solo di classe"),
            QStringLiteral("Stabili a rotazione di classe"),
            QStringLiteral("Stabili a rotazione non solo di classe"),
        });
    field<ComboBox>("abilita")->setItems({
        QStringLiteral("Abilita aritmetiche di base (abbinamenti, contare, confronto ...)"),
        QStringLiteral("Addizioni e sottrazioni"),
        QStringLiteral("Animali, vegetali e minerali"),
        QStringLiteral("Associazioni"),
        QStringLiteral("Conoscenza ambienti naturali"),
        QStringLiteral("Conoscenza del proprio ambiente"),
        QStringLiteral("Fenomeni fisici (il tempo atmosferico, le stagioni ...)"),
        QStringLiteral("Figure piane (contorno, superficie, riconoscimento figure ...)"),
        QStringLiteral("Lettura della parola"),
        QStringLiteral("Lettura delle immagini"),
        QStringLiteral("Lettura di carte geografiche"),
        QStringLiteral("Lettura e comprensione di un testo"),
        QStringLiteral("L'uomo e l'ambiente"),
        QStringLiteral("Memoria visiva a breve termine"),
        QStringLiteral("Memoria visiva a lungo termine"),
        QStringLiteral("Memorizzazione visiva e sonora (associazione suoni e immagini)"),
        QStringLiteral("Moltiplicazioni e divisioni"),
        QStringLiteral("Motricità fine"),
        QStringLiteral("Ordinamenti"),
        QStringLiteral("Organizzazione di sequenze"),
        QStringLiteral("Presentazione tachistoscopica di pi- stimoli casuali"),
        QStringLiteral("Produzione di frasi scritte"),
        QStringLiteral("Produzione parole scritte"),
        QStringLiteral("Raggruppamenti"),
        QStringLiteral("rganizzazione di sequenze"),
        QStringLiteral("Riconoscimento di forme"),
        QStringLiteral("Riconoscimento di luoghi"),
        QStringLiteral("Riconoscimento direzioni (destra, sinistra, davanti, dietro ...)"),
        QStringLiteral("Riconoscimento rapporti spaziali (sopra, sotto, vicino, lontano,....)"),
        QStringLiteral("Ricostruzione cronologico"),
        QStringLiteral("Seriazioni"),
        QStringLiteral("Tempi di reazione"),
        QStringLiteral("Unità di misura (lunghezza, perimetro, superficie..)"),
        QStringLiteral("Valutazione temporale (adesso, prima, dopo, ieri...)"),
    });
}

void MainWindow::connectHandlers()
{
    // Every handler runs guarded: a failure abandons it and is reported.
    const auto on = [this](auto *sender, auto signal, void (MainWindow::*handler)()) {
        // The inner function takes no arguments, so anything the signal carries is dropped and a
        // handler reads what it needs from the controls, as showPickedUnit does with itemIndex.
        // Naming this as the context ends the connection with the window. The handler is captured
        // by value because the helper's own parameter is gone by the time the signal comes.
        connect(sender, signal, this, [this, handler] { errorreport::guard([this, handler] { (this->*handler)(); }); });
    };
    // showFound does not go through this signal: it sets the index and calls showPickedUnit
    // itself. Whatever a pick must do therefore belongs in the handler, not in this connection.
    on(m_titleBox, &ComboBox::picked, &MainWindow::showPickedUnit);
    on(m_readmeButton, &SpeedButton::clicked, &MainWindow::showReadme);
    on(m_quitButton, &SpeedButton::clicked, &MainWindow::quit);
    // All three share one handler that is not told which box was clicked; it unticks the whole
    // set.
    for (CheckBox *box : m_timingBoxes)
        on(box, &CheckBox::changed, &MainWindow::clearTimingBoxes);
    on(m_newButton, &SpeedButton::clicked, &MainWindow::newUnit);
    on(m_saveButton, &SpeedButton::clicked, &MainWindow::save);
    on(m_softwareButton, &SpeedButton::clicked, &MainWindow::showSoftwareData);

    auto *accelerators = new Accelerators(this);
    // The hidden buttons are added as well. Of the five captions, those of Esci, Nuovo and Leggimi
    // mark a letter with an ampersand; Salva and Software have none.
    for (SpeedButton *b : {m_saveButton, m_softwareButton, m_quitButton, m_newButton, m_readmeButton})
        accelerators->add(b);

    // Finding and printing have keys only: the window's layout stays as designed.
    on(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this), &QShortcut::activated, &MainWindow::openSearch);
    // A QShortcut works by default only while its parent's window is the active one, so these keys
    // do nothing while a dialog is in front.
    on(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this), &QShortcut::activated, &MainWindow::printShown);
    // The software data have no visible button: a key opens them for everyone.
    on(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_D), this), &QShortcut::activated, &MainWindow::showSoftwareData);
    // Buttons that take no focus are never read out: the title box, where
    // the focus starts, names every key.
    m_titleBox->setAccessibleDescription(
        tr("Alt+L istruzioni, Alt+E esci, Ctrl+F cerca, Ctrl+P stampa, Ctrl+D dati software"));
}

// Qt sends a show event each time the window appears, also when it is restored after being
// minimised. m_placed limits the centring to the first, so a window the user has moved stays where
// it was put.
void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_placed) {
        m_placed = true;
        controlplacement::centreOnScreen(this);
    }
}

// Activation comes back whenever the user returns to the window, but the folder is loaded at the
// first one only. Loading here and not in the constructor means that the window already exists on
// screen when a message has to be shown or close() is called.
bool MainWindow::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && !m_activated) {
        // Set before the loading, not after: loadCatalogueFolder may open a message, and closing
        // that activates the window again. With the flag still false, that nested event would
        // start a second load. The flag also stays set when the load fails, so it is not repeated.
        m_activated = true;
        // The base class handles the activation first, and its answer is kept so that the loading
        // does not alter what is returned.
        const bool handled = QWidget::event(event);
        // Guarded like the commands, because Qt does not support exceptions leaving an event
        // handler; a failure is reported here instead.
        errorreport::guard([this] { loadCatalogueFolder(); });
        return handled;
    }
    return QWidget::event(event);
}
