#pragma once

#include <QWidget>

#include "catalogue.h"
#include "unit.h"

#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

class CheckBox;
class ComboBox;
class Edit;
class GroupBox;
class Label;
class MaskEdit;
class Memo;
class ReadmeDialog;
class SearchWindow;
class SoftwareDialog;
class SpeedButton;

// The main window: shows one teaching unit of the catalogue. Its recording
// buttons are hidden, so it works as a viewer. It makes and owns the
// software-data dialog and the readme dialog, after itself.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);

    SpeedButton *sbsalva;
    SpeedButton *SpeedButton1;
    SpeedButton *SpeedButton2;
    SpeedButton *SpeedButton3;
    SpeedButton *SpeedButton4;
    GroupBox *GroupBox1;
    Label *Label1;
    Edit *Edit1;
    GroupBox *GroupBox2;
    Label *Label4;
    Label *Label5;
    Edit *Edit5;
    ComboBox *CBtiphand;
    GroupBox *GroupBox3;
    Label *Label2;
    Label *Label3;
    Label *Label7;
    Edit *Edit2;
    Edit *Edit3;
    Edit *Edit4;
    GroupBox *GroupBox4;
    ComboBox *cbtitoli;
    GroupBox *GroupBox5;
    ComboBox *CBarea;
    GroupBox *GroupBox6;
    Label *Label11;
    Label *Label16;
    Label *Label17;
    Label *Label10;
    ComboBox *CBspazi;
    ComboBox *CBstrum;
    Memo *Memo1;
    Edit *lavoro;
    GroupBox *GroupBox8;
    Label *Label21;
    Label *Label19;
    ComboBox *CBmodalita;
    MaskEdit *megc;
    MaskEdit *metl;
    GroupBox *GroupBox9;
    Label *Label6;
    Label *Label9;
    CheckBox *CheckBox5;
    CheckBox *CheckBox6;
    CheckBox *CheckBox7;
    MaskEdit *mesgh;
    MaskEdit *mesgm;
    MaskEdit *messh;
    MaskEdit *messm;
    MaskEdit *mesmh;
    MaskEdit *mesmm;
    GroupBox *GroupBox7;
    ComboBox *CBabilita;

    SoftwareDialog *softwareDialog() const { return m_software; }
    ReadmeDialog *readmeDialog() const { return m_readme; }

    // Rebuilds the title list from the file, one entry per record in file
    // order, then empties the title box's selection and text. Throws IoError;
    // the list then keeps the titles read before the failure.
    void loadTitles();
    // Shows record k in both windows. Throws IoError or ConvertError; fields
    // set before the failure keep their new values.
    void loadUnit(int k);
    // Stores the unit as Save gathers it from the windows. k == -1 appends;
    // otherwise record k is replaced. Throws IoError or SaveRefused.
    unitfile::WriteOutcome storeUnit(int k, const unitfile::Unit &unit);

    // The record a Save replaces; -1: a Save appends a new one.
    int corrente() const { return m_corrente; }
    // The activation handler has run (it runs once per run of the program).
    bool activated() const { return m_activated; }

    // The catalogue the window shows.
    const unitfile::Catalogue &catalogue() const { return m_catalogue; }
    // The unit record as it was read for the unit on screen; a Save over it
    // first checks that the file still holds it.
    const unitfile::Unit *loadedUnit() const { return m_loaded ? &*m_loaded : nullptr; }
    // Brings the title list up to date when the catalogue has changed, keeping
    // the unit on screen, the title box's text and the focus. Runs about once
    // a second while the program is idle.
    void followCatalogue();

    // The commands. loadCatalogueFolder runs once, at the window's first
    // activation: it checks the folder's files and lists the titles.
    void loadCatalogueFolder();
    void showPickedUnit();             // a title picked in the title box
    void showReadme();                 // Alt+L
    void quit();                       // Alt+E
    void clearTimingBoxes();           // a click on a timing check box unticks all three
    void newUnit();                    // Alt+N: the unit shown becomes a new, untitled one
    void save();                       // appends or replaces the unit shown
    void showSoftwareData();

    // Ctrl+F: the "Cerca unità" window; a unit chosen there is loaded as a
    // pick of its title loads it.
    void openSearch();
    void showFound(int k);
    SearchWindow *searchWindow() const { return m_search; }
    // Ctrl+P: prints the unit on screen through the system's print dialog.
    void printShown();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void createControls();
    void fillInitialLists();
    void connectHandlers();
    int refreshTitles(int entry);

    int m_corrente = -1;
    bool m_activated = false;
    bool m_placed = false;
    unitfile::Catalogue m_catalogue;
    std::optional<unitfile::Unit> m_loaded;
    SearchWindow *m_search = nullptr; // made at the first Ctrl+F, a child window
    SoftwareDialog *m_software = nullptr;
    ReadmeDialog *m_readme = nullptr;
};

class QDate;
class QLocale;

// A date as the regional short format writes it; where the system gives no
// regional format (the C or POSIX locale), as M/d/yy.
QString shortDateText(const QDate &date, const QLocale &locale);
