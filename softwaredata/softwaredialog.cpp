/*
 * Builds the software-data dialog in its constructor: framed groups of text boxes, tick boxes and
 * radio groups at fixed design coordinates, most captions and options being looked up by field
 * name. Each control is a child of its frame or of the dialog, so Qt destroys it with the dialog,
 * and the closing button alone is kept in a member. Tab order, accelerator and zoom are set up
 * last, once the controls they work on exist. resetChoices() finds its controls by type in the
 * child tree, so a tick box or radio group added to the constructor is reset without being listed
 * there.
 */
#include "softwaredialog.h"

#include "accelerators.h"
#include "checkbox.h"
#include "controlplacement.h"
#include "edit.h"
#include "errorreport.h"
#include "fieldcaptions.h"
#include "fieldtable.h"
#include "groupbox.h"
#include "label.h"
#include "radiogroup.h"
#include "speedbutton.h"
#include "windowstyle.h"
#include "zoom.h"

using fieldcaptions::caption;
using fieldcaptions::options;
using fieldcaptions::section;

SoftwareDialog::SoftwareDialog(QWidget *parent) : DialogWindow(parent)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Dati software"));
    setFont(windowstyle::designFont());
    resize(windowstyle::clientSize(QSize(615, 452)));
    setSizeGripEnabled(false);

    auto *general = new GroupBox(this, "GroupBox1", {16, 8, 417, 73}, QStringLiteral("Dati generali"), 0);
    // The last number is the control's place in the tab order among its siblings: here nome 0,
    // rgaut 1, autore 2, whatever the order of creation. In a radio group that number comes before
    // the options, and the very last argument is the option chosen at the start.
    auto *name = new Edit(general, "nome", {8, 32, 121, 21}, 0);
    auto *author = new Edit(general, "autore", {264, 32, 129, 21}, 2);
    new RadioGroup(general, "rgaut", {161, 11, 81, 51}, caption("autoprodotto"), 1, options("autoprodotto"), 1, 1);
    new Label(general, "Label1", {8, 16, 87, 13}, caption("nome_prodotto"), name);
    new Label(general, "Label2", {312, 16, 31, 13}, caption("autore"), author);

    auto *hardware = new GroupBox(this, "GroupBox2", {16, 96, 417, 177}, QStringLiteral("Requisiti hardware"), 2);
    new RadioGroup(hardware, "rgram", {8, 16, 140, 70}, caption("memoria_ram"), 0, options("memoria_ram"), 2, 2);
    new RadioGroup(hardware, "rgcpu", {160, 16, 81, 68}, caption("processore"), 1, options("processore"), 1, 2);
    new RadioGroup(hardware, "rgos", {251, 16, 156, 69}, caption("sistema_operativo"), 2, options("sistema_operativo"),
                   2, 2);
    auto *devices = new GroupBox(hardware, "GroupBox3", {8, 88, 401, 73}, section(unitfile::FieldSection::Devices), 3);
    new CheckBox(devices, "cbess", {8, 16, 97, 17}, caption("scheda_audio"), 0);
    new CheckBox(devices, "cbest", {8, 32, 97, 17}, caption("stampante"), 1);
    new CheckBox(devices, "cbesv", {8, 48, 97, 17}, caption("sintesi_vocale"), 2);
    new CheckBox(devices, "cbetg", {120, 16, 107, 17}, caption("tavoletta_grafica"), 3);
    new CheckBox(devices, "cbett", {120, 32, 107, 17}, caption("tavoletta_tattile"), 4);
    new CheckBox(devices, "cbedd", {120, 48, 153, 17}, caption("dispositivi_motori"), 5);
    new CheckBox(devices, "cbefd", {282, 12, 115, 17}, caption("fotocamera"), 6);
    new CheckBox(devices, "cbecn", {282, 28, 73, 17}, caption("cinepresa"), 7);
    new CheckBox(devices, "cbemc", {283, 45, 81, 17}, caption("microfono"), 8);

    // Made after GroupBox2 but numbered 1 against its 2, so the focus comes here before it enters
    // the hardware frame.
    new RadioGroup(this, "rglin", {440, 8, 144, 72}, caption("lingua"), 1, options("lingua"), 2, 0);
    new RadioGroup(this, "rgcat", {440, 98, 145, 91}, caption("categoria"), 3, options("categoria"), 1, 0);
    new RadioGroup(this, "rgsup", {440, 199, 145, 71}, caption("supporto"), 4, options("supporto"), 1, 2);

    auto *commercial =
        new GroupBox(this, "GroupBox5", {16, 288, 577, 105}, section(unitfile::FieldSection::Commercial), 5);
    m_closeButton = new SpeedButton(commercial, "SpeedButton2", {456, 72, 73, 25}, QStringLiteral("&Ritorna"), "door");
    auto *distributor = new Edit(commercial, "distributore", {8, 32, 201, 21}, 0);
    auto *address = new Edit(commercial, "indirizzo", {8, 72, 321, 21}, 3);
    auto *year = new Edit(commercial, "anno", {232, 32, 89, 21}, 1);
    auto *cost = new Edit(commercial, "costo", {408, 32, 121, 21}, 2);
    new Label(commercial, "Label3", {8, 16, 53, 13}, caption("distributore"), distributor);
    new Label(commercial, "Label4", {8, 56, 58, 13}, caption("indirizzo"), address);
    new Label(commercial, "Label5", {232, 16, 78, 13}, caption("anno_edizione"), year);
    new Label(commercial, "Label6", {408, 16, 30, 13}, caption("costo"), cost);

    // Has to follow the last numbered control: one made later would miss the ordering.
    controlplacement::applyTabOrder(this);
    name->setFocus();

    auto *accelerators = new Accelerators(this);
    accelerators->add(m_closeButton);
    connect(m_closeButton, &SpeedButton::clicked, this, [this] { errorreport::guard([this] { closeDialog(); }); });
    zoom::attach(this);
}

void SoftwareDialog::resetChoices()
{
    // The search goes down through nested frames, so it reaches the device boxes two levels below
    // the dialog.
    for (CheckBox *box : findChildren<CheckBox *>())
        box->setTicked(false);
    // The first option is not always the one a group is built with: rgram starts on index 2 and
    // goes to 0 here.
    for (RadioGroup *group : findChildren<RadioGroup *>())
        group->setItemIndex(0);
}

void SoftwareDialog::closeDialog()
{
    // Hides the dialog and ends its modal loop without destroying it, so the values stay for the
    // next showing.
    reject();
}
