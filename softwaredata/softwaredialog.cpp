#include "softwaredialog.h"

#include "accelerators.h"
#include "checkbox.h"
#include "controlplacement.h"
#include "edit.h"
#include "errorreport.h"
#include "fieldtable.h"
#include "groupbox.h"
#include "label.h"
#include "radiogroup.h"
#include "speedbutton.h"
#include "windowstyle.h"
#include "zoom.h"

namespace {
// The option texts are the field table's, so the dialog and the stored
// numbers cannot drift apart.
QStringList optionsOf(const char *key)
{
    QStringList out;
    for (const char *o : unitfile::fieldByKey(key)->options)
        out.append(QString::fromUtf8(o));
    return out;
}
} // namespace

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
    rgaut = new RadioGroup(GroupBox1, "rgaut", {161, 11, 81, 51}, QStringLiteral("Autoprodotto"), 1,
                           optionsOf("autoprodotto"), 1, 1);
    Label1 = new Label(GroupBox1, "Label1", {8, 16, 87, 13}, QStringLiteral("Nome del prodotto"), nome);
    Label2 = new Label(GroupBox1, "Label2", {312, 16, 31, 13}, QStringLiteral("Autore"), autore);

    GroupBox2 = new GroupBox(this, "GroupBox2", {16, 96, 417, 177}, QStringLiteral("Requisiti hardware"), 2);
    rgram = new RadioGroup(GroupBox2, "rgram", {8, 16, 140, 70}, QStringLiteral("Memoria RAM"), 0,
                           optionsOf("memoria_ram"), 2, 2);
    rgcpu = new RadioGroup(GroupBox2, "rgcpu", {160, 16, 81, 68}, QStringLiteral("Processore"), 1,
                           optionsOf("processore"), 1, 2);
    rgos = new RadioGroup(GroupBox2, "rgos", {251, 16, 156, 69}, QStringLiteral("Sistema ooperativo"), 2,
                          optionsOf("sistema_operativo"), 2, 2);
    GroupBox3 = new GroupBox(GroupBox2, "GroupBox3", {8, 88, 401, 73}, QStringLiteral("Dispositivi essenziali"), 3);
    cbess = new CheckBox(GroupBox3, "cbess", {8, 16, 97, 17}, QStringLiteral("Scheda audio"), 0);
    cbest = new CheckBox(GroupBox3, "cbest", {8, 32, 97, 17}, QStringLiteral("Stampante"), 1);
    cbesv = new CheckBox(GroupBox3, "cbesv", {8, 48, 97, 17}, QStringLiteral("Sintesi vocale"), 2);
    cbetg = new CheckBox(GroupBox3, "cbetg", {120, 16, 107, 17}, QStringLiteral("Tavoletta grafica"), 3);
    cbett = new CheckBox(GroupBox3, "cbett", {120, 32, 107, 17}, QStringLiteral("Tavoletta tattile"), 4);
    cbedd = new CheckBox(GroupBox3, "cbedd", {120, 48, 153, 17}, QStringLiteral("Dispositivi per disabili motori"), 5);
    cbefd = new CheckBox(GroupBox3, "cbefd", {282, 12, 115, 17}, QStringLiteral("Fotocamera digitale"), 6);
    cbecn = new CheckBox(GroupBox3, "cbecn", {282, 28, 73, 17}, QStringLiteral("Cinepresa"), 7);
    cbemc = new CheckBox(GroupBox3, "cbemc", {283, 45, 81, 17}, QStringLiteral("Microfono"), 8);

    rglin = new RadioGroup(this, "rglin", {440, 8, 144, 72}, QStringLiteral("Lingua"), 1, optionsOf("lingua"), 2, 0);
    rgcat = new RadioGroup(this, "rgcat", {440, 98, 145, 91}, QStringLiteral("Categoria"), 3, optionsOf("categoria"), 1, 0);
    rgsup = new RadioGroup(this, "rgsup", {440, 199, 145, 71}, QStringLiteral("Supporto"), 4, optionsOf("supporto"), 1, 2);

    GroupBox5 = new GroupBox(this, "GroupBox5", {16, 288, 577, 105}, QStringLiteral("Dati commerciali"), 5);
    SpeedButton2 = new SpeedButton(GroupBox5, "SpeedButton2", {456, 72, 73, 25}, QStringLiteral("&Ritorna"), "door");
    distributore = new Edit(GroupBox5, "distributore", {8, 32, 201, 21}, 0);
    indirizzo = new Edit(GroupBox5, "indirizzo", {8, 72, 321, 21}, 3);
    anno = new Edit(GroupBox5, "anno", {232, 32, 89, 21}, 1);
    costo = new Edit(GroupBox5, "costo", {408, 32, 121, 21}, 2);
    Label3 = new Label(GroupBox5, "Label3", {8, 16, 53, 13}, QStringLiteral("Distributore"), distributore);
    Label4 = new Label(GroupBox5, "Label4", {8, 56, 58, 13}, QStringLiteral("Indirizzo/Tel"), indirizzo);
    Label5 = new Label(GroupBox5, "Label5", {232, 16, 78, 13}, QStringLiteral("Anno di edizione"), anno);
    Label6 = new Label(GroupBox5, "Label6", {408, 16, 30, 13}, QStringLiteral("Costo "), costo);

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
