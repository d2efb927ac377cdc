// The round-trip guarantee: a unit loaded and saved unchanged is written back
// byte for byte, whatever bytes its values hold, as long as its narrative
// lines fit the narrative box.
#include "combobox.h"
#include "guitest.h"
#include "memo.h"
#include "programwindows.h"
#include "scratchdir.h"
#include "speedbutton.h"
#include "unitformat.h"

#include <QTest>

#include <random>

namespace {

using Lines = std::vector<std::string>;

class RecordMaker {
public:
    explicit RecordMaker(unsigned seed) : m_random(seed) {}

    int number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

    // Any byte but CR (which ends a line) and Ctrl-Z (which ends the file).
    char anyByte()
    {
        for (;;) {
            const char c = static_cast<char>(number(0, 255));
            if (c != '\r' && c != '\x1A')
                return c;
        }
    }

    // A value of any bytes that is no marker line.
    std::string value(std::size_t length)
    {
        for (;;) {
            std::string v;
            for (std::size_t i = 0; i < length; ++i)
                v.push_back(anyByte());
            if (!unitfile::isMarker(v))
                return v;
        }
    }

    std::string textValue()
    {
        switch (number(0, 9)) {
        case 0:
            return std::string();
        case 1:
            return "  " + value(3) + "  ";
        case 2:
            return value(static_cast<std::size_t>(number(100000, 120000)));
        default:
            return value(static_cast<std::size_t>(number(1, 40)));
        }
    }

    std::string masked(int positions)
    {
        std::string v;
        while (static_cast<int>(v.size()) < positions) {
            const char c = anyByte();
            if (c != '_')
                v.push_back(c);
        }
        return v;
    }

    Lines fields()
    {
        static const int options[] = {2, 0, 5, 5, 3, 5, 4, 3}; // positions 23..30 (24 is text)
        Lines f;
        for (int p = 1; p <= 43; ++p) {
            if (p == 1) {
                std::string title;
                while (unitfile::isBlank(title))
                    title = textValue();
                f.push_back(title);
            } else if (p >= 13 && p <= 20) {
                f.push_back(p == 16 ? f[13] : masked(p == 19 ? 3 : p == 20 ? 4 : 2));
            } else if (p == 23 || (p >= 25 && p <= 30)) {
                f.push_back(std::to_string(number(-1, options[p - 23] - 1)));
            } else if (p >= 31 && p <= 39) {
                f.push_back(number(0, 1) ? "T" : "F");
            } else {
                f.push_back(textValue());
            }
        }
        return f;
    }

    // Short lines, none blank, none a marker or terminator line.
    Lines narrative()
    {
        Lines n;
        for (int i = number(0, 4); i > 0; --i) {
            std::string line;
            while (unitfile::isBlank(line) || unitfile::isTerminator(line))
                line = value(static_cast<std::size_t>(number(1, 12)));
            n.push_back(line);
        }
        return n;
    }

private:
    std::mt19937 m_random;
};

} // namespace

class RoundTripTest : public QObject {
    Q_OBJECT

private slots:
    void savingAnUnchangedUnitWritesBackItsBytes()
    {
        ScratchDir dir;
        RecordMaker maker(20261215);
        std::string catalogue;
        const int units = 24;
        std::vector<Lines> narratives;
        for (int i = 0; i < units; ++i) {
            narratives.push_back(maker.narrative());
            catalogue += recordBytes(maker.fields(), narratives.back());
        }
        writeProgramFolder(catalogue);
        ReportLog log;
        ProgramWindows windows;
        QVERIFY(windows.start());
        QCOMPARE(mainWindow()->titleBox()->count(), units);

        int saved = 0;
        for (int k = 0; k < units; ++k) {
            mainWindow()->titleBox()->setItemIndex(k);
            emit mainWindow()->titleBox()->picked();
            QCOMPARE(log.entries.size(), 0);
            // A line wider than the box is stored as it is shown, in pieces.
            if (mainWindow()->narrativeBox()->lineCount() !=
                static_cast<int>(narratives[static_cast<std::size_t>(k)].size()))
                continue;
            mainWindow()->saveButton()->click();
            QCOMPARE(log.entries.size(), 0);
            QVERIFY2(readFile("invio.dat") == catalogue, qPrintable(QStringLiteral("unit %1 changed").arg(k)));
            ++saved;
        }
        QVERIFY(saved > units / 2);
    }
};

ORBELO_GUI_TEST_MAIN(RoundTripTest)
#include "roundtrip_test.moc"
