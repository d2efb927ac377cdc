// Times the title index (reading the titles and filling the title box) and
// the pick of the last title, against a raw scan of the same bytes (reading
// them and counting CRs with memchr), in one run on one large catalogue.
//   catalogue_bench [UNITS]       (default 100000)
#include "benchtiming.h"
#include "cataloguegenerator.h"
#include "combobox.h"
#include "edit.h"
#include "errorreport.h"
#include "tform1.h"
#include "tform2.h"
#include "tform3.h"
#include "recordwriter.h"
#include "titleindex.h"
#include "fieldbinding.h"
#include "unitformat.h"
#include "unitroutines.h"

#include <QApplication>
#include <QStyleFactory>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    const int units = argc > 1 ? std::atoi(argv[1]) : 100000;

    const auto dir = std::filesystem::temp_directory_path() / "orbelo-bench";
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    generateCatalogue("invio.dat", units);
    const auto bytes = std::filesystem::file_size("invio.dat");

    // A report would wait for a click on its message box: print it instead.
    errorreport::setSink([](errorreport::Kind, const QString &text) {
        std::fprintf(stderr, "report: %s\n", text.toUtf8().constData());
    });
    Form1 = new TForm1;
    Form3 = new TForm3(Form1);
    Form2 = new TForm2(Form1);

    long long lines = 0;
    const double raw = millisecondsOf([&] { lines = rawScan("invio.dat"); });
    const double titles = millisecondsOf([] { caricatitoli(); });
    const double titlesOnly = millisecondsOf([] {
        std::vector<std::string> t;
        unitfile::readTitles("invio.dat", t);
    });
    const int last = Form1->cbtitoli->count() - 1;
    const double pick = millisecondsOf([last] {
        Form1->cbtitoli->setItemIndex(last);
        Form1->cbtitoliClick();
    });

    // Replacing a unit in the middle, as Save does, against a plain copy.
    const int middle = units / 2;
    Form1->cbtitoli->setItemIndex(middle);
    Form1->cbtitoliClick();
    const unitfile::Unit unit = fieldbinding::gather(*Form1, *Form3);
    const double copy = millisecondsOf([] {
        if (std::system("cp invio.dat copia.dat") != 0)
            std::fprintf(stderr, "cp failed\n");
    }, 5);
    const double copySynced = millisecondsOf([] {
        if (std::system("cp invio.dat copia.dat && sync copia.dat") != 0)
            std::fprintf(stderr, "cp failed\n");
    }, 5);
    // The writer alone; a whole Save below also checks the unit is still the one loaded.
    const double replace = millisecondsOf([&] { unitfile::writeRecord(middle, "invio.dat", unit); }, 5);
    // The unit is opened again, as a user would after it changed under her.
    Form1->cbtitoli->setItemIndex(middle);
    Form1->cbtitoliClick();
    const QString title = Form1->cbtitoli->item(middle);
    const double save = millisecondsOf([&title] {
        Form1->cbtitoli->setText(title);
        Form1->sbsalvaClick();
    }, 5);

    std::printf("catalogue: %d units, %.1f MB, %lld lines\n", units, bytes / 1e6, lines);
    std::printf("raw scan (read + memchr CR):   %8.2f ms\n", raw);
    std::printf("title index (titles + box):    %8.2f ms   %.2f x raw scan\n", titles, titles / raw);
    std::printf("  of which reading the titles: %8.2f ms   %.2f x raw scan\n", titlesOnly, titlesOnly / raw);
    std::printf("pick of the last title:        %8.2f ms   %.2f x raw scan\n", pick, pick / raw);
    std::printf("cp of the catalogue:           %8.2f ms\n", copy);
    std::printf("cp, then sync of the copy:     %8.2f ms\n", copySynced);
    std::printf("replace of unit %d:        %8.2f ms   %.2f x cp, %.2f x cp with sync\n", middle, replace,
                replace / copy, replace / copySynced);
    std::printf("whole Save (replace + titles): %8.2f ms\n", save);
    std::printf("check: %d titles, last shown: %s\n", Form1->cbtitoli->count(),
                Form1->cbtitoli->text().toUtf8().constData());

    delete Form1;
    std::filesystem::current_path(dir.parent_path());
    std::filesystem::remove_all(dir);
    return 0;
}
