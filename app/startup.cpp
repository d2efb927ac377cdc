#include "startup.h"

#include "errorreport.h"
#include "fileidentity.h"
#include "filenames.h"
#include "unitformat.h"
#include "windowstyle.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>

#include <cstdio>
#include <cstring>

namespace startup {
namespace {

const QString kCatalogueName = QString::fromLatin1(unitfile::kUnitFileName);

// A refusal of the command line: on standard error for a terminal, and in a
// message box for a start from the desktop, where standard error is unseen.
bool refuse(const QString &message, int &status)
{
    std::fprintf(stderr, "orbelo: %s\n", qPrintable(message));
    errorreport::tell(message);
    status = kBadCommandLine;
    return false;
}

// The program's one settings file, kept apart from the application name
// that captions its reports.
const QString kSettingsName = QStringLiteral("Orbelo");

// Asks for the catalogue's folder until the user picks one that holds it or
// gives up; an empty string means they gave up.
QString chooseFolder(QString startAt)
{
    for (;;) {
        QFileDialog dialog(nullptr, QStringLiteral("Orbelo - scegliere la cartella del catalogo"), startAt);
        // Qt's own dialog, not the desktop's: it reads Italian labels, works
        // from the keyboard, and speaks to screen readers on every desktop.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFont(windowstyle::designFontAtDesktopSize());
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Cerca in:"));
        dialog.setLabelText(QFileDialog::FileName, QStringLiteral("&Cartella:"));
        dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Mostra:"));
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("&Apri"));
        dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Annulla"));
        dialog.setAccessibleDescription(
            QStringLiteral("Scegliere la cartella che contiene il catalogo %1 e gli altri file del programma")
                .arg(kCatalogueName));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        const QString folder = dialog.selectedFiles().constFirst();
        if (holdsCatalogue(folder))
            return folder;
        errorreport::tell(QStringLiteral("Nella cartella\n%1\nnon c'è il catalogo %2. Scegliere la cartella che lo "
                                         "contiene.")
                              .arg(QDir::toNativeSeparators(folder), kCatalogueName));
        startAt = folder;
    }
}

// Whether the files of a folder can be opened: its search right on POSIX
// systems. Windows has none that means this (Qt calls every folder
// executable there), so it is not asked.
bool canEnter(const QFileInfo &folder)
{
#ifdef Q_OS_WIN
    Q_UNUSED(folder);
    return true;
#else
    return folder.isExecutable();
#endif
}

// Whether a catalogue named exactly so stands beside the differently
// cased one given, as a file of its own that the program would read
// instead. On Windows the two names usually are one and the same file.
bool otherCatalogueBeside(const QFileInfo &given)
{
    if (given.fileName() == kCatalogueName)
        return false;
    const QFileInfo exact(given.dir(), kCatalogueName);
    if (!exact.exists())
        return false;
#ifdef Q_OS_WIN
    return unitfile::identityOf(exact.filePath().toStdString()) != unitfile::identityOf(given.filePath().toStdString());
#else
    return true;
#endif
}

} // namespace

QString usageText()
{
    return QStringLiteral("uso: orbelo [CARTELLA|FILE]\n"
                          "\n"
                          "Mostra il catalogo delle unità didattiche %1 di CARTELLA, o della cartella del\n"
                          "FILE %1 indicato. Senza argomento usa la cartella corrente se contiene %1;\n"
                          "altrimenti chiede la cartella, partendo dall'ultima usata.\n"
                          "\n"
                          "usage: orbelo [FOLDER|FILE]\n"
                          "Shows the catalogue %1 of FOLDER, or of the folder of the %1 FILE given.\n"
                          "Without an argument it uses the current folder when it holds %1;\n"
                          "otherwise it asks for the folder, starting at the last one used.\n")
        .arg(kCatalogueName);
}

bool displayMissing(int argc, char *argv[])
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return false;
    }
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    return false;
#endif
}

QString noDisplayText(const QString &program)
{
    // udtool lies beside an installed program, and in its own folder of a
    // build tree.
    QString udtool = QStringLiteral("udtool");
    if (program.contains(QLatin1Char('/'))) {
        const QDir dir = QFileInfo(program).dir();
        if (QFileInfo(dir.filePath(QStringLiteral("../udtool/udtool"))).isExecutable())
            udtool = QDir::cleanPath(dir.filePath(QStringLiteral("../udtool/udtool")));
        else if (QFileInfo(dir.filePath(QStringLiteral("udtool"))).isExecutable())
            udtool = QDir::cleanPath(dir.filePath(QStringLiteral("udtool")));
    }
    return QStringLiteral("orbelo: non c'è uno schermo: le variabili DISPLAY e WAYLAND_DISPLAY sono vuote.\n"
                          "Orbelo mostra il catalogo in finestre: va avviato in una sessione grafica\n"
                          "(o con ssh -X da un computer che ne ha una). Per provarlo qui:\n"
                          "  - su uno schermo virtuale (pacchetti xvfb e imagemagick):\n"
                          "        Xvfb :99 & DISPLAY=:99 %1 CARTELLA\n"
                          "    e, da un altro terminale, una fotografia dello schermo:\n"
                          "        DISPLAY=:99 import -window root schermo.png\n"
                          "  - oppure come catalogo web, da aprire con un browser:\n"
                          "        %2 html --out /tmp/catalogo CARTELLA/invio.dat\n"
                          "        (poi /tmp/catalogo/index.html)\n"
                          "\n"
                          "orbelo: there is no display: DISPLAY and WAYLAND_DISPLAY are not set.\n"
                          "Orbelo shows the catalogue in windows: start it in a graphical session\n"
                          "(or with ssh -X from a computer that has one). To try it here:\n"
                          "  - on a virtual display (packages xvfb and imagemagick):\n"
                          "        Xvfb :99 & DISPLAY=:99 %1 FOLDER\n"
                          "    and, from another terminal, a screenshot:\n"
                          "        DISPLAY=:99 import -window root screen.png\n"
                          "  - or as a web catalogue, to open in a browser:\n"
                          "        %2 html --out /tmp/catalogo FOLDER/invio.dat\n"
                          "        (then /tmp/catalogo/index.html)\n")
        .arg(program, udtool);
}

bool holdsCatalogue(const QString &folder)
{
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        // Letter case is ignored as the catalogue library ignores it.
        if (unitfile::sameNameIgnoringCase(entry.toStdString(), unitfile::kUnitFileName))
            return true;
    }
    return false;
}

QString lastFolderKey()
{
    return QStringLiteral("cartellaCatalogo");
}

bool findCatalogueFolder(const QStringList &arguments, QString &found, int &status)
{
    status = 0;
    QString folder;
    if (arguments.size() > 1) {
        return refuse(QStringLiteral("il programma vuole al più un argomento, la cartella del catalogo o il file %1.")
                          .arg(kCatalogueName),
                      status);
    } else if (arguments.size() == 1) {
        const QString given = arguments.constFirst();
        const QFileInfo info(given);
        if (!info.exists()) {
            return refuse(QStringLiteral("«%1» non esiste: serve la cartella del catalogo o il file %2.")
                              .arg(given, kCatalogueName),
                          status);
        }
        if (info.isDir()) {
            folder = given;
        } else if (!unitfile::sameNameIgnoringCase(info.fileName().toStdString(), unitfile::kUnitFileName)) {
            return refuse(QStringLiteral("«%1» non è la cartella di un catalogo né un file %2: il programma legge "
                                         "sempre il catalogo %2 della sua cartella.")
                              .arg(given, kCatalogueName),
                          status);
        } else if (otherCatalogueBeside(info)) {
            // The exact name wins where both are, so the program would show
            // a catalogue other than the one named.
            return refuse(QStringLiteral("nella cartella di «%1» c'è anche %2, che il programma leggerebbe al suo "
                                         "posto: rinominare uno dei due.")
                              .arg(given, kCatalogueName),
                          status);
        } else {
            folder = info.absolutePath();
        }
    } else if (holdsCatalogue(QStringLiteral("."))) {
        folder = QDir::currentPath();
    } else {
        QString startAt = QSettings(kSettingsName, kSettingsName).value(lastFolderKey()).toString();
        if (startAt.isEmpty() || !QFileInfo(startAt).isDir())
            startAt = QDir::homePath();
        folder = chooseFolder(startAt);
        if (folder.isEmpty())
            return false;
    }

    // A folder without the right to open its files is refused here, once,
    // rather than at every file the windows open.
    const QFileInfo info(folder);
    if (!info.isDir() || !canEnter(info)) {
        return refuse(QStringLiteral("non si può entrare nella cartella «%1».").arg(QDir::toNativeSeparators(folder)),
                      status);
    }
    found = info.canonicalFilePath();
    if (holdsCatalogue(found))
        QSettings(kSettingsName, kSettingsName).setValue(lastFolderKey(), found);
    return true;
}

} // namespace startup
