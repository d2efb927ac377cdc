/*
 * Runs a modal dialog that is centred before its first showing only, and swallows Enter and
 * Escape.
 */
#include "dialogwindow.h"

#include "controlplacement.h"

#include <QKeyEvent>

DialogWindow::DialogWindow(QWidget *parent) : QDialog(parent)
{
    setModal(true);
}

int DialogWindow::exec()
{
    if (!m_shown) {
        m_shown = true;
        controlplacement::centreOnScreen(this);
    }
    return QDialog::exec();
}

void DialogWindow::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Accepting the key stops it from travelling on to a parent widget.
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
