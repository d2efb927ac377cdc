// Orbelo: a viewer of the documentation centre's catalogue of teaching units.
#include "tform1.h"
#include "tform2.h"
#include "tform3.h"
#include "outputfile.h"

#include <QApplication>
#include <QIcon>
#include <QStyleFactory>

#include <cstring>

int main(int argc, char *argv[])
{
    unitfile::ignoreFileSizeSignal();
    bool styleChosen = qEnvironmentVariableIsSet("QT_STYLE_OVERRIDE");
    for (int i = 1; i < argc; ++i)
        styleChosen = styleChosen || std::strncmp(argv[i], "-style", 6) == 0;

    QApplication app(argc, argv);
    // The windows are designed for the classic look of raised buttons and
    // frames captioned on their top line; a style given by the user wins.
    if (!styleChosen)
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    // The name is the caption of every error report and the task bar's text.
    QApplication::setApplicationName(QStringLiteral("Tessivo"));
    QApplication::setDesktopFileName(QStringLiteral("orbelo"));
    QIcon icon;
    icon.addFile(QStringLiteral(":/orbelo.xpm"));
    icon.addFile(QStringLiteral(":/orbelo-64.xpm"));
    QApplication::setWindowIcon(icon);

    // The windows are created once, in this order, and live until the end.
    TForm1 mainWindow;
    Form1 = &mainWindow;
    Form3 = new TForm3(Form1);
    Form2 = new TForm2(Form1);

    Form1->show();
    Form1->activateWindow();
    const int status = app.exec();
    Form1 = nullptr;
    Form2 = nullptr;
    Form3 = nullptr;
    return status;
}
