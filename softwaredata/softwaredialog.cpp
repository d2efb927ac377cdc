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

    GroupBox1 = new GroupBox(this, "GroupBox1", {16, 8, 417, 73}, QStringLiteral("Dati generali"), 0);
    nome = new Edit(GroupBox1, "nome", {8, 32, 121, 21}, 0);
    autore = new Edit(GroupBox1, "autore", {264, 32, 129, 21}, 2);
    rgaut = new RadioGroup(GroupBox1, "rgaut", {161, 11, 81, 51}, caption("autoprodotto"), 1,
                           options("autoprodotto"), 1, 1);
    Label1 = new Label(GroupBox1, "Label1", {8, 16, 87, 13}, caption("nome_prodotto"), nome);
    Label2 = new Label(GroupBox1, "Label2", {312, 16, 31, 13}, caption("autore"), autore);

    GroupBox2 = new GroupBox(this, "GroupBox2", {16, 96, 417, 177}, QStringLiteral("Requisiti hardware"), 2);
    rgram = new RadioGroup(GroupBox2, "rgram", {8, 16, 140, 70}, caption("memoria_ram"), 0,
                           options("memoria_ram"), 2, 2);
    rgcpu = new RadioGroup(GroupBox2, "rgcpu", {160, 16, 81, 68}, caption("processore"), 1,
                           options("processore"), 1, 2);
    rgos = new RadioGroup(GroupBox2, "rgos", {251, 16, 156, 69}, caption("sistema_operativo"), 2,
                          options("sistema_operativo"), 2, 2);
    GroupBox3 = new GroupBox(GroupBox2, "GroupBox3", {8, 88, 401, 73}, section(unitfile::FieldSection::Devices), 3);
    cbess = new CheckBox(GroupBox3, "cbess", {8, 16, 97, 17}, caption("scheda_audio"), 0);
    cbest = new CheckBox(GroupBox3, "cbest", {8, 32, 97, 17}, caption("stampante"), 1);
    cbesv = new CheckBox(GroupBox3, "cbesv", {8, 48, 97, 17}, caption("sintesi_vocale"), 2);
    cbetg = new CheckBox(GroupBox3, "cbetg", {120, 16, 107, 17}, caption("tavoletta_grafica"), 3);
    cbett = new CheckBox(GroupBox3, "cbett", {120, 32, 107, 17}, caption("tavoletta_tattile"), 4);
    cbedd = new CheckBox(GroupBox3, "cbedd", {120, 48, 153, 17}, caption("dispositivi_motori"), 5);
    cbefd = new CheckBox(GroupBox3, "cbefd", {282, 12, 115, 17}, caption("fotocamera"), 6);
    cbecn = new CheckBox(GroupBox3, "cbecn", {282, 28, 73, 17}, caption("cinepresa"), 7);
    cbemc = new CheckBox(GroupBox3, "cbemc", {283, 45, 81, 17}, caption("microfono"), 8);

    rglin = new RadioGroup(this, "rglin", {440, 8, 144, 72}, caption("lingua"), 1, options("lingua"), 2, 0);
    rgcat = new RadioGroup(this, "rgcat", {440, 98, 145, 91}, caption("categoria"), 3, options("categoria"), 1, 0);
    rgsup = new RadioGroup(this, "rgsup", {440, 199, 145, 71}, caption("supporto"), 4, options("supporto"), 1, 2);

    GroupBox5 = new GroupBox(this, "GroupBox5", {16, 288, 577, 105}, section(unitfile::FieldSection::Commercial), 5);
    SpeedButton2 = new SpeedButton(GroupBox5, "SpeedButton2", {456, 72, 73, 25}, QStringLiteral("&Ritorna"), "door");
    distributore = new Edit(GroupBox5, "distributore", {8, 32, 201, 21}, 0);
    indirizzo = new Edit(GroupBox5, "indirizzo", {8, 72, 321, 21}, 3);
    anno = new Edit(GroupBox5, "anno", {232, 32, 89, 21}, 1);
    costo = new Edit(GroupBox5, "costo", {408, 32, 121, 21}, 2);
    Label3 = new Label(GroupBox5, "Label3", {8, 16, 53, 13}, caption("distributore"), distributore);
    Label4 = new Label(GroupBox5, "Label4", {8, 56, 58, 13}, caption("indirizzo"), indirizzo);
    Label5 = new Label(GroupBox5, "Label5", {232, 16, 78, 13}, caption("anno_edizione"), anno);
    Label6 = new Label(GroupBox5, "Label6", {408, 16, 30, 13}, caption("costo"), costo);

    controlplacement::applyTabOrder(this);
    nome->setFocus();

    auto *accelerators = new Accelerators(this);
    accelerators->add(SpeedButton2);
    connect(SpeedButton2, &SpeedButton::clicked, this, [this] { errorreport::guard([this] { closeDialog(); }); });
    zoom::attach(this);
}

void SoftwareDialog::closeDialog()
{
    reject();
}
