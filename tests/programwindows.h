#pragma once

#include "combobox.h"
#include "fieldbinding.h"
#include "scratchdir.h"
#include "mainwindow.h"
#include "readmedialog.h"
#include "softwaredialog.h"

#include <QAbstractItemView>
#include <QTest>
#include <QTimer>

// The program's three windows, made as the program makes them. The tests
// reach the windows of the one running now through mainWindow(),
// softwareDialog() and readmeDialog().
class ProgramWindows {
public:
    explicit ProgramWindows(const QString &folder = QStringLiteral(".")) : m_main(new MainWindow(folder))
    {
        running() = m_main;
    }
    ~ProgramWindows()
    {
        running() = nullptr;
        delete m_main;
    }
    ProgramWindows(const ProgramWindows &) = delete;

    static MainWindow *&running()
    {
        static MainWindow *main = nullptr;
        return main;
    }
    ProgramWindows &operator=(const ProgramWindows &) = delete;

    // Shows the main window and gives it the focus, which runs its activation.
    bool start()
    {
        m_main->show();
        m_main->activateWindow();
        return QTest::qWaitFor([this] { return m_main->activated(); });
    }

    // Starts the program in the current folder made into a catalogue folder
    // holding these catalogue bytes.
    bool startOn(const std::string &catalogue)
    {
        writeProgramFolder(catalogue);
        return start();
    }

private:
    MainWindow *m_main;
};

inline MainWindow *mainWindow()
{
    return ProgramWindows::running();
}
inline SoftwareDialog *softwareDialog()
{
    return mainWindow()->softwareDialog();
}
inline ReadmeDialog *readmeDialog()
{
    return mainWindow()->readmeDialog();
}

// The control holding the field with this key, in whichever window shows it.
template <typename Control = QWidget>
Control *fieldBox(const char *key)
{
    auto *control = qobject_cast<Control *>(fieldbinding::control(key, *mainWindow(), *softwareDialog()));
    if (!control)
        qFatal("no control of that kind for field %s", key);
    return control;
}

// Puts a stored field line (Windows-1252) into its control, as loading a
// unit does.
inline void setField(const char *key, const std::string &line)
{
    fieldbinding::put(key, line, *mainWindow(), *softwareDialog());
}

// A control that holds no field (a frame, a label), by its layout name.
template <typename Control>
Control *child(const QWidget *window, const char *objectName)
{
    auto *control = window->findChild<Control *>(QString::fromLatin1(objectName));
    if (!control)
        qFatal("no control %s", objectName);
    return control;
}

// Picks title k of the title box with the mouse, as a user does.
inline void pickWithMouse(int k)
{
    ComboBox *box = mainWindow()->titleBox();
    box->showPopup();
    QAbstractItemView *view = box->view();
    QTRY_VERIFY(view->isVisible());
    const QModelIndex index = view->model()->index(k, 0);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    QTRY_VERIFY(!view->isVisible());
}

// Runs action once the modal dialog now being opened is shown, so a test
// can look at it and close it.
template <typename Action>
void whenModalShown(Action action)
{
    QTimer::singleShot(0, [action] {
        QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
        QWidget *dialog = QApplication::activeModalWidget();
        QTRY_VERIFY(dialog->isActiveWindow());
        action(dialog);
    });
}
