#pragma once

#include <QString>
#include <QStringList>

// What the program does before its windows exist: the display it needs, and
// the catalogue folder it shows, where every data file is found by name.
namespace startup {

// Exit statuses besides 0 (a normal end, a cancelled chooser included).
constexpr int kNoDisplay = 1;
constexpr int kBadCommandLine = 2;

// The usage text printed by --help.
QString usageText();

// True when the program would start on no screen at all: on a Unix desktop
// system, neither DISPLAY nor WAYLAND_DISPLAY is set and no Qt platform was
// chosen (QT_QPA_PLATFORM, or -platform among the arguments).
bool displayMissing(int argc, char *argv[]);

// What a start without a display prints, in Italian and in English, naming
// the program as it was started.
QString noDisplayText(const QString &program);

// True when the folder holds an entry named invio.dat in any letter case.
bool holdsCatalogue(const QString &folder);

// The settings key of the last catalogue folder used.
QString lastFolderKey();

// Finds the catalogue's folder, as a full path: the folder or invio.dat
// named by the one argument; else the current folder when it holds the
// catalogue; else a folder the user picks in a chooser that opens at the
// folder last used. The current folder stays as it is. Returns false when
// the program is to end instead, with its exit status in status (0 when the
// user cancelled the chooser).
bool findCatalogueFolder(const QStringList &arguments, QString &folder, int &status);

} // namespace startup
