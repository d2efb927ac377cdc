// Orbelo: a viewer of the documentation centre's catalogue of teaching units.
#include "mainwindow.h"
#include "outputfile.h"
#include "startup.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QStyleFactory>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    unitfile::ignoreFileSizeSignal();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(startup::usageText().toUtf8().constData(), stdout);
            return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : startup::kBadCommandLine;
        }
    }
    // Qt would abort with a core dump; the user is told what to do instead.
    if (startup::displayMissing(argc, argv)) {
        std::fputs(startup::noDisplayText(QString::fromLocal8Bit(argv[0])).toUtf8().constData(), stderr);
        return startup::kNoDisplay;
    }
    bool styleChosen = qEnvironmentVariableIsSet("QT_STYLE_OVERRIDE");
    for (int i = 1; i < argc; ++i)
        styleChosen = styleChosen || std::strncmp(argv[i], "-style", 6) == 0;

    QApplication app(argc, argv);
    // The windows are designed for the classic look of raised buttons and
    // frames captioned on their top line; a style given by the user wins.
    if (!styleChosen)
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    // The program is Orbelo everywhere else; its application name stays
    // "Tessivo" because every error report has always been captioned so.
    QApplication::setApplicationName(QStringLiteral("Tessivo"));
    QApplication::setDesktopFileName(QStringLiteral("orbelo"));
    QIcon icon;
    icon.addFile(QStringLiteral(":/orbelo.xpm"));
    icon.addFile(QStringLiteral(":/orbelo-64.xpm"));
    QApplication::setWindowIcon(icon);
    // Qt's own texts (the file dialogs', a text box's menu) in Italian like
    // the rest, where Qt's translations are installed, or beside the
    // program (the Windows zip carries them, a static Qt has no place).
    QTranslator qtTexts;
    for (const QString &folder : {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                  QCoreApplication::applicationDirPath() + QStringLiteral("/translations")}) {
        if (qtTexts.load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"), QStringLiteral("_"),
                         folder)) {
            QApplication::installTranslator(&qtTexts);
            break;
        }
    }

    // Qt has taken its own options out of the arguments by now.
    int status = 0;
    QString folder;
    if (!startup::findCatalogueFolder(QCoreApplication::arguments().mid(1), folder, status))
        return status;

    // The windows are created once, in this order, and live until the end.
    MainWindow mainWindow(folder);
    mainWindow.show();
    mainWindow.activateWindow();
    return app.exec();
}
