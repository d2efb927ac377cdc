/*
 * Lets GUI tests run unattended and apart from the user's own settings. The main macro prepares
 * the environment and the application object, then runs one test class. Inside a test, a ReportLog
 * takes the place of the error report sink and keeps what is reported, in order, until it goes out
 * of scope.
 */
#pragma once

#include "errorreport.h"

#include <QApplication>
#include <QList>
#include <QPair>
#include <QString>
#include <QStyleFactory>
#include <QTemporaryDir>

// What the application reported while a test ran, instead of message boxes.
class ReportLog {
public:
    ReportLog()
    {
        // The sink holds this object's address, so the log must stay where it was made, and a
        // second log takes the reports over from the first.
        errorreport::setSink([this](errorreport::Kind kind, const QString &text) { entries.append({kind, text}); });
    }
    // Without this the sink would write into a destroyed log. It restores the empty sink, not an
    // earlier log's.
    ~ReportLog() { errorreport::setSink({}); }

    QStringList errors() const { return textsOf(errorreport::Kind::Error); }
    QStringList notices() const { return textsOf(errorreport::Kind::Notice); }

    QList<QPair<errorreport::Kind, QString>> entries;

private:
    QStringList textsOf(errorreport::Kind kind) const
    {
        QStringList out;
        for (const auto &e : entries) {
            if (e.first == kind)
                out.append(e.second);
        }
        return out;
    }
};

// The program's own set-up of the application object, for test mains.
inline void setUpApplication()
{
    QApplication::setApplicationName(QStringLiteral("Tessivo"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
}

// The variable is set before QApplication exists, so that settings are looked up in the temporary
// folder from the start. The folder is declared first and so outlives the application. The test's
// own file must include QTest.
#define ORBELO_GUI_TEST_MAIN(TestClass)                                                                                \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        /* Settings (the zoom) of the user running the tests stay out of them. */                                      \
        QTemporaryDir settingsHome;                                                                                    \
        qputenv("XDG_CONFIG_HOME", settingsHome.path().toLocal8Bit());                                                 \
        QApplication app(argc, argv);                                                                                  \
        setUpApplication();                                                                                            \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
