#pragma once

#include <QWidget>

#include "catalogue.h"
#include "unit.h"

#include <QStringList>

#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

class CheckBox;
class ComboBox;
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
    // Shows the catalogue of that folder; "." is the current folder.
    explicit MainWindow(const QString &catalogueFolder = QStringLiteral("."), QWidget *parent = nullptr);

    SoftwareDialog *softwareDialog() const { return m_software; }
    ReadmeDialog *readmeDialog() const { return m_readme; }

    // The controls the window's own commands work on. Every field's control
    // is found by its key through the field binding (fieldControl).
    ComboBox *titleBox() const { return m_titleBox; }
    Memo *narrativeBox() const { return m_narrativeBox; }
    SpeedButton *saveButton() const { return m_saveButton; }
    SpeedButton *softwareButton() const { return m_softwareButton; }
    SpeedButton *quitButton() const { return m_quitButton; }
    SpeedButton *newButton() const { return m_newButton; }
    SpeedButton *readmeButton() const { return m_readmeButton; }
    // The daily, weekly and longer-period check boxes of the timing frame.
    CheckBox *timingBox(int row) const { return m_timingBoxes.at(static_cast<std::size_t>(row)); }
    // The control of this window that holds the field with this key.
    QWidget *fieldControl(std::string_view key) const;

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
    int unitToReplace() const { return m_unitToReplace; }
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
    void showPickedUnit();   // a title picked in the title box
    void showReadme();       // Alt+L
    void quit();             // Alt+E
    void clearTimingBoxes(); // a click on a timing check box unticks all three
    void newUnit();          // Alt+N: the unit shown becomes a new, untitled one
    void save();             // appends or replaces the unit shown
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

    // The control of a field of this window, of the kind its encoding needs.
    template <typename Control>
    Control *field(std::string_view key) const
    {
        return qobject_cast<Control *>(fieldControl(key));
    }

    ComboBox *m_titleBox = nullptr;
    Memo *m_narrativeBox = nullptr;
    SpeedButton *m_saveButton = nullptr;
    SpeedButton *m_softwareButton = nullptr;
    SpeedButton *m_quitButton = nullptr;
    SpeedButton *m_newButton = nullptr;
    SpeedButton *m_readmeButton = nullptr;
    std::array<CheckBox *, 3> m_timingBoxes{};
    int m_unitToReplace = -1;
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
