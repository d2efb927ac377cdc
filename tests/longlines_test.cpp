// Catalogue lines have no length limit: a unit whose title, a field and a
// narrative line run to millions of characters is listed, shown and saved
// back byte for byte.
#include "ansitext.h"
#include "combobox.h"
#include "edit.h"
#include "guitest.h"
#include "memo.h"
#include "programwindows.h"
#include "scratchdir.h"
#include "speedbutton.h"

#include <QAbstractItemView>
#include <QTest>

namespace {

// n bytes of Windows-1252 text with accented letters, beginning with start.
std::string longLine(const std::string &start, std::size_t n)
{
    const std::string word = " perch\xE9 citt\xE0 \x80 \x93";
    std::string line = start;
    line.reserve(n + word.size());
    while (line.size() < n)
        line += word;
    line.resize(n);
    return line;
}

} // namespace

class LongLinesTest : public QObject {
    Q_OBJECT

private slots:
    void aUnitWithLinesMillionsOfCharactersLongIsShownAndSavedWhole()
    {
        ScratchDir dir;
        const std::string title = longLine("Titolo lunghissimo", 3000000);
        const std::string work = longLine("Lavoro lunghissimo", 3000000);
        const std::string story = longLine("Racconto lunghissimo", 3000000);
        std::vector<std::string> fields = sampleFields(title);
        fields.at(20) = work; // position 21, the work produced
        const std::string catalogue =
            recordBytes(sampleFields("Breve"), {"a"}) + recordBytes(fields, {"prima", story, "ultima"});
        writeProgramFolder(catalogue);
        ReportLog log;
        ProgramWindows windows;
        QVERIFY(windows.start());

        ComboBox *titles = mainWindow()->titleBox();
        QCOMPARE(titles->count(), 2);
        QCOMPARE(titles->item(1), fromAnsi(title));
        const QString listed = titles->view()->model()->index(1, 0).data().toString();
        QVERIFY(listed.size() < 2000 && listed.endsWith(QChar(u'\x2026')));

        titles->setFocus();
        QTest::keyClick(titles, Qt::Key_Down);
        QTest::keyClick(titles, Qt::Key_Down);
        QCOMPARE(mainWindow()->unitToReplace(), 1);
        QCOMPARE(titles->text(), fromAnsi(title));
        QCOMPARE(fieldBox<Edit>("lavoro")->value(), fromAnsi(work));
        QCOMPARE(mainWindow()->narrativeBox()->displayedLines(), (QStringList{"prima", fromAnsi(story), "ultima"}));
        QVERIFY(!mainWindow()->grab().isNull());

        mainWindow()->saveButton()->click();
        QCOMPARE(log.entries.size(), 0);
        QVERIFY(readFile("invio.dat") == catalogue);
    }
};

ORBELO_GUI_TEST_MAIN(LongLinesTest)
#include "longlines_test.moc"
