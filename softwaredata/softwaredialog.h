#pragma once

#include "dialogwindow.h"

class CheckBox;
class Edit;
class GroupBox;
class Label;
class RadioGroup;
class SpeedButton;

// The software-data dialog: the part of a unit that describes the software
// used. Filled at every title pick, shown only by the Software command; it
// keeps its values and its place between showings.
class SoftwareDialog : public DialogWindow {
    Q_OBJECT
public:
    explicit SoftwareDialog(QWidget *parent = nullptr);

    GroupBox *GroupBox1;
    Label *Label1;
    Label *Label2;
    Edit *nome;
    Edit *autore;
    RadioGroup *rgaut;
    GroupBox *GroupBox2;
    RadioGroup *rgram;
    RadioGroup *rgcpu;
    RadioGroup *rgos;
    GroupBox *GroupBox3;
    CheckBox *cbess;
    CheckBox *cbest;
    CheckBox *cbesv;
    CheckBox *cbetg;
    CheckBox *cbett;
    CheckBox *cbedd;
    CheckBox *cbefd;
    CheckBox *cbecn;
    CheckBox *cbemc;
    RadioGroup *rglin;
    RadioGroup *rgcat;
    RadioGroup *rgsup;
    GroupBox *GroupBox5;
    Label *Label3;
    Label *Label4;
    Label *Label5;
    Label *Label6;
    SpeedButton *SpeedButton2;
    Edit *distributore;
    Edit *indirizzo;
    Edit *anno;
    Edit *costo;

    void closeDialog();
};
