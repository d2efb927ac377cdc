#include "mainwindow.h"

#include "accelerators.h"
#include "checkbox.h"
#include "combobox.h"
#include "controlplacement.h"
#include "edit.h"
#include "errorreport.h"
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

MainWindow::MainWindow(QWidget *parent) : QWidget(parent)
{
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
    return unitfile::fieldByKey(key)->width;
}

using fieldcaptions::caption;
using fieldcaptions::section;
using fieldcaptions::timing;

} // namespace

void MainWindow::createControls()
{
    constexpr bool kReadOnly = true;
    using Order = ComboBox::Order;

    sbsalva = new SpeedButton(this, "sbsalva", {484, 143, 59, 25}, QStringLiteral("Salva"), "save");
    SpeedButton1 = new SpeedButton(this, "SpeedButton1", {344, 144, 74, 25}, QStringLiteral("Software"), "computer");
    SpeedButton2 = new SpeedButton(this, "SpeedButton2", {547, 143, 54, 25}, QStringLiteral("&Esci"), "door");
    SpeedButton3 = new SpeedButton(this, "SpeedButton3", {419, 143, 63, 25}, QStringLiteral("&Nuovo"), "bulb");
    SpeedButton4 = new SpeedButton(this, "SpeedButton4", {40, 72, 73, 25}, QStringLiteral("&Leggimi"), "book");
    sbsalva->hide();
    SpeedButton1->hide();
    SpeedButton3->hide();

    GroupBox1 = new GroupBox(this, "GroupBox1", {0, 2, 186, 65}, section(unitfile::FieldSection::School), 1);
    Edit1 = new Edit(GroupBox1, "Edit1", {7, 32, 130, 21}, 0, kReadOnly);
    Label1 = new Label(GroupBox1, "Label1", {8, 16, 92, 13}, caption("codice_scuola"), Edit1);

    GroupBox2 = new GroupBox(this, "GroupBox2", {0, 108, 336, 66}, section(unitfile::FieldSection::Pupil), 3);
    Edit5 = new Edit(GroupBox2, "Edit5", {16, 33, 41, 21}, 0);
    CBtiphand = new ComboBox(GroupBox2, "CBtiphand", {64, 32, 233, 21}, 1);
    Label4 = new Label(GroupBox2, "Label4", {96, 16, 92, 13}, caption("tipologia_handicap"), CBtiphand);
    Label5 = new Label(GroupBox2, "Label5", {8, 16, 52, 13}, caption("classe"), Edit5);

    GroupBox3 = new GroupBox(this, "GroupBox3", {184, 2, 153, 112}, QString(), 2);
    Edit2 = new Edit(GroupBox3, "Edit2", {7, 25, 57, 21}, 0, kReadOnly);
    Edit3 = new Edit(GroupBox3, "Edit3", {69, 24, 73, 21}, 1, kReadOnly);
    Edit4 = new Edit(GroupBox3, "Edit4", {4, 62, 129, 21}, 2, kReadOnly);
    Label2 = new Label(GroupBox3, "Label2", {4, 9, 52, 13}, caption("anno_scolastico"), Edit2);
    Label3 = new Label(GroupBox3, "Label3", {70, 8, 70, 13}, caption("data_compilazione"), Edit3);
    Label7 = new Label(GroupBox3, "Label7", {15, 48, 110, 13}, caption("compilatore"), Edit4);

    GroupBox4 = new GroupBox(this, "GroupBox4", {335, 2, 269, 47}, caption("titolo"), 0);
    cbtitoli = new ComboBox(GroupBox4, "cbtitoli", {6, 15, 256, 21}, 0);

    GroupBox5 = new GroupBox(this, "GroupBox5", {335, 44, 270, 57}, caption("area"), 4);
    CBarea = new ComboBox(GroupBox5, "CBarea", {4, 20, 254, 21}, 0, Order::Sorted);

    GroupBox6 = new GroupBox(this, "GroupBox6", {0, 172, 607, 253},
                             QStringLiteral("Approfondimento  Unità Didattica"), 6);
    CBspazi = new ComboBox(GroupBox6, "CBspazi", {4, 31, 145, 21}, 0, Order::Sorted);
    CBstrum = new ComboBox(GroupBox6, "CBstrum", {153, 32, 145, 21}, 1);
    Memo1 = new Memo(GroupBox6, "Memo1", {7, 167, 592, 82}, 4, kReadOnly);
    lavoro = new Edit(GroupBox6, "lavoro", {4, 72, 289, 21}, 2, kReadOnly);
    Label11 = new Label(GroupBox6, "Label11", {7, 17, 133, 13}, caption("spazio"), CBspazi);
    Label16 = new Label(GroupBox6, "Label16", {153, 16, 98, 13}, caption("strumenti"), CBstrum);
    Label17 = new Label(GroupBox6, "Label17", {10, 148, 102, 13}, QString::fromUtf8(unitfile::kNarrativeCaption), Memo1);
    Label10 = new Label(GroupBox6, "Label10", {4, 56, 75, 13}, caption("lavoro"), lavoro);

    GroupBox8 = new GroupBox(GroupBox6, "GroupBox8", {305, 0, 301, 161}, caption("modalita"), 3);
    CBmodalita = new ComboBox(GroupBox8, "CBmodalita", {16, 24, 273, 21}, 0, Order::Sorted);
    megc = new MaskEdit(GroupBox8, "megc", {243, 65, 25, 21}, 2, widthOf("giorni_totali"), kReadOnly);
    metl = new MaskEdit(GroupBox8, "metl", {239, 109, 31, 21}, 3, widthOf("ore_totali"), kReadOnly);
    Label21 = new Label(GroupBox8, "Label21", {226, 49, 52, 13}, caption("giorni_totali"), megc);
    Label19 = new Label(GroupBox8, "Label19", {235, 93, 42, 13}, caption("ore_totali"), metl);

    GroupBox9 = new GroupBox(GroupBox8, "GroupBox9", {8, 56, 209, 97}, section(unitfile::FieldSection::Timing), 1);
    const auto left = CheckBox::Caption::Left;
    CheckBox5 = new CheckBox(GroupBox9, "CheckBox5", {3, 20, 128, 17}, timing(0), 0, left);
    CheckBox6 = new CheckBox(GroupBox9, "CheckBox6", {3, 46, 128, 17}, timing(1), 3, left);
    CheckBox7 = new CheckBox(GroupBox9, "CheckBox7", {3, 69, 128, 17}, timing(2), 6, left);
    mesgh = new MaskEdit(GroupBox9, "mesgh", {142, 21, 19, 21}, 1, widthOf("giornaliera_ore"), kReadOnly);
    mesgm = new MaskEdit(GroupBox9, "mesgm", {174, 21, 19, 21}, 2, widthOf("giornaliera_minuti"), kReadOnly);
    messh = new MaskEdit(GroupBox9, "messh", {142, 45, 19, 21}, 4, widthOf("settimanale_ore"), kReadOnly);
    // The weekly minutes are never stored: as wide as the hours beside them.
    messm = new MaskEdit(GroupBox9, "messm", {174, 45, 19, 21}, 5, widthOf("settimanale_ore"), kReadOnly);
    mesmh = new MaskEdit(GroupBox9, "mesmh", {142, 68, 19, 21}, 7, widthOf("superiore_ore"), kReadOnly);
    mesmm = new MaskEdit(GroupBox9, "mesmm", {174, 68, 19, 21}, 8, widthOf("superiore_minuti"), kReadOnly);
    Label6 = new Label(GroupBox9, "Label6", {144, 8, 17, 13}, QStringLiteral("Ore"));
    Label9 = new Label(GroupBox9, "Label9", {176, 8, 17, 13}, QStringLiteral("Min"));

    GroupBox7 = new GroupBox(this, "GroupBox7", {335, 88, 271, 49},
                             caption("abilita"), 5);
    CBabilita = new ComboBox(GroupBox7, "CBabilita", {8, 17, 251, 21}, 0, Order::Sorted);

    // Boxes whose only caption is their frame's are named after it; the
    // time boxes after their row and column headings.
    cbtitoli->setAccessibleName(GroupBox4->title());
    CBarea->setAccessibleName(GroupBox5->title());
    CBabilita->setAccessibleName(GroupBox7->title());
    CBmodalita->setAccessibleName(GroupBox8->title());
    const QString hours = QStringLiteral(", ore");
    const QString minutes = QStringLiteral(", minuti");
    mesgh->setAccessibleName(CheckBox5->text() + hours);
    mesgm->setAccessibleName(CheckBox5->text() + minutes);
    messh->setAccessibleName(CheckBox6->text() + hours);
    messm->setAccessibleName(CheckBox6->text() + minutes);
    mesmh->setAccessibleName(CheckBox7->text() + hours);
    mesmm->setAccessibleName(CheckBox7->text() + minutes);
    cbtitoli->enableTypeToFind();
}

void MainWindow::fillInitialLists()
{
    CBarea->setItems({
        QStringLiteral("ABILITA' ARITMETICHE"), QStringLiteral("ABILITA' VISIVO-MOTORIE"),
        QStringLiteral("ATTENZIONE"), QStringLiteral("COMPETENZE UDITIVE"), QStringLiteral("COMPETENZE VISIVE"),
        QStringLiteral("GEOGRAFIA"), QStringLiteral("GEOMETRIA"), QStringLiteral("LETTURA"),
        QStringLiteral("LINGUAGGIO SCRITTO"), QStringLiteral("LOGICA MATEMATICA"), QStringLiteral("MEMORIA"),
        QStringLiteral("ORGANIZZAZIONE TEMPORALE"), QStringLiteral("ORIENTAMENTO SPAZIALE"),
        QStringLiteral("SCIENZE"), QStringLiteral("STORIA"), QStringLiteral("STRATEGIE DI RICERCA"),
    });
    CBspazi->setItems({
        QStringLiteral("Appositamente attrezzato"), QStringLiteral("Aula di classe"),
        QStringLiteral("Giardino asfaltato"), QStringLiteral("Giardino in terra"),
        QStringLiteral("Laboratorio Ceramica"), QStringLiteral("Laboratorio Scientifico"),
        QStringLiteral("Laboratorio teatrale"), QStringLiteral("Laboratorio Tecnica"),
        QStringLiteral("Palestra"), QStringLiteral("Prato"),
    });
    CBstrum->setItems({
        QStringLiteral("Carta e penna"), QStringLiteral("Lavagna"), QStringLiteral("Computer"),
        QStringLiteral("Video proiettore"), QStringLiteral("Video cassette"), QStringLiteral("Libri di classe"),
        QStringLiteral("Libri specifici"), QStringLiteral("Forbici, colla, righe ecc."),
        QStringLiteral("Plastilina e attrezzi"), QStringLiteral("Carta pesta e attrezzi"),
        QStringLiteral("Creta e attrezzi"), QStringLiteral("Legno e attrezzi"), QStringLiteral("Strumenti appositi"),
    });
    CBmodalita->setItems({
        QStringLiteral("Individuale"), QStringLiteral("Sempre diversi della classe"),
        QStringLiteral("Sempre diversi non solo di classe"), QStringLiteral("Stabile di classe"),
        QStringLiteral("Stabile non solo di classe"), QStringLiteral("Stabili a rotazione di classe"),
        QStringLiteral("Stabili a rotazione non solo di classe"),
    });
    CBabilita->setItems({
        QStringLiteral("Abilita aritmetiche di base (abbinamenti, contare, confronto ...)"),
        QStringLiteral("Addizioni e sottrazioni"), QStringLiteral("Animali, vegetali e minerali"),
        QStringLiteral("Associazioni"), QStringLiteral("Conoscenza ambienti naturali"),
        QStringLiteral("Conoscenza del proprio ambiente"),
        QStringLiteral("Fenomeni fisici (il tempo atmosferico, le stagioni ...)"),
        QStringLiteral("Figure piane (contorno, superficie, riconoscimento figure ...)"),
        QStringLiteral("Lettura della parola"), QStringLiteral("Lettura delle immagini"),
        QStringLiteral("Lettura di carte geografiche"), QStringLiteral("Lettura e comprensione di un testo"),
        QStringLiteral("L'uomo e l'ambiente"), QStringLiteral("Memoria visiva a breve termine"),
        QStringLiteral("Memoria visiva a lungo termine"),
        QStringLiteral("Memorizzazione visiva e sonora (associazione suoni e immagini)"),
        QStringLiteral("Moltiplicazioni e divisioni"), QStringLiteral("Motricità fine"),
        QStringLiteral("Ordinamenti"), QStringLiteral("Organizzazione di sequenze"),
        QStringLiteral("Presentazione tachistoscopica di pi- stimoli casuali"),
        QStringLiteral("Produzione di frasi scritte"), QStringLiteral("Produzione parole scritte"),
        QStringLiteral("Raggruppamenti"), QStringLiteral("rganizzazione di sequenze"),
        QStringLiteral("Riconoscimento di forme"), QStringLiteral("Riconoscimento di luoghi"),
        QStringLiteral("Riconoscimento direzioni (destra, sinistra, davanti, dietro ...)"),
        QStringLiteral("Riconoscimento rapporti spaziali (sopra, sotto, vicino, lontano,....)"),
        QStringLiteral("Ricostruzione cronologico"), QStringLiteral("Seriazioni"),
        QStringLiteral("Tempi di reazione"), QStringLiteral("Unità di misura (lunghezza, perimetro, superficie..)"),
        QStringLiteral("Valutazione temporale (adesso, prima, dopo, ieri...)"),
    });
}

void MainWindow::connectHandlers()
{
    // Every handler runs guarded: a failure abandons it and is reported.
    const auto on = [this](auto *sender, auto signal, void (MainWindow::*handler)()) {
        connect(sender, signal, this, [this, handler] { errorreport::guard([this, handler] { (this->*handler)(); }); });
    };
    on(cbtitoli, &ComboBox::picked, &MainWindow::showPickedUnit);
    on(SpeedButton4, &SpeedButton::clicked, &MainWindow::showReadme);
    on(SpeedButton2, &SpeedButton::clicked, &MainWindow::quit);
    for (CheckBox *box : {CheckBox5, CheckBox6, CheckBox7})
        on(box, &CheckBox::changed, &MainWindow::clearTimingBoxes);
    on(SpeedButton3, &SpeedButton::clicked, &MainWindow::newUnit);
    on(sbsalva, &SpeedButton::clicked, &MainWindow::save);
    on(SpeedButton1, &SpeedButton::clicked, &MainWindow::showSoftwareData);

    auto *accelerators = new Accelerators(this);
    for (SpeedButton *b : {sbsalva, SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4})
        accelerators->add(b);

    // Finding and printing have keys only: the window's layout stays as designed.
    on(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this), &QShortcut::activated, &MainWindow::openSearch);
    on(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this), &QShortcut::activated, &MainWindow::printShown);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_placed) {
        m_placed = true;
        controlplacement::centreOnScreen(this);
    }
}

bool MainWindow::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && !m_activated) {
        m_activated = true;
        const bool handled = QWidget::event(event);
        errorreport::guard([this] { loadCatalogueFolder(); });
        return handled;
    }
    return QWidget::event(event);
}
