/*
 * Builds a modal dialog around a single memo that takes the focus, centres it only the first time
 * it is run, and keeps Enter and Escape from closing it.
 */
#include "tform2.h"

#include "controlplacement.h"
#include "memo.h"
#include "windowstyle.h"

#include <QKeyEvent>

TForm2 *Form2 = nullptr;

TForm2::TForm2(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Orbelo                       Istruzioni per l'uso del programma"));
    setFont(windowstyle::designFont());
    resize(windowstyle::clientSize(QSize(602, 446)));
    setModal(true);

    Memo1 = new Memo(this, "Memo1", {8, 8, 585, 403}, 0);
    controlplacement::applyTabOrder(this);
    Memo1->setFocus();
}

int TForm2::exec()
{
    if (!m_shown) {
        // Nothing in the class clears this flag, so a later run skips the centring and the dialog
        // reopens wherever the user moved it.
        m_shown = true;
        controlplacement::centreOnScreen(this);
    }
    return QDialog::exec();
}

void TForm2::keyPressEvent(QKeyEvent *event)
{
    // The dialog has no buttons: Enter and Escape do nothing; the close box closes it.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
