#pragma once

#include "combobox.h"
#include "scratchdir.h"
#include "mainwindow.h"
#include "readmedialog.h"
#include "softwaredialog.h"

#include <QAbstractItemView>
#include <QTest>
#include <QTimer>

// The program's three windows, created in the program's order and reached
// through the same program-wide pointers.
class ProgramWindows {
public:
    ProgramWindows()
    {
        Form1 = new MainWindow;
        Form3 = new SoftwareDialog(Form1);
        Form2 = new ReadmeDialog(Form1);
    }
    ~ProgramWindows()
    {
        delete Form1;
        Form1 = nullptr;
        Form2 = nullptr;
        Form3 = nullptr;
    }
    ProgramWindows(const ProgramWindows &) = delete;
    ProgramWindows &operator=(const ProgramWindows &) = delete;

    // Shows the main window and gives it the focus, which runs its activation.
    bool start()
    {
        Form1->show();
        Form1->activateWindow();
        return QTest::qWaitFor([] { return Form1->activated(); });
    }

    // Starts the program in the current folder made into a catalogue folder
    // holding these catalogue bytes.
    bool startOn(const std::string &catalogue)
    {
        writeProgramFolder(catalogue);
        return start();
    }
};

// Picks title k of the title box with the mouse, as a user does.
inline void pickWithMouse(int k)
{
    ComboBox *box = Form1->cbtitoli;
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
