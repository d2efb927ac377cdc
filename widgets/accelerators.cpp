/*
 * Turns a button's letter into two shortcuts owned by the window, both clicking the button.
 */
#include "accelerators.h"

#include "speedbutton.h"

#include <QShortcut>

Accelerators::Accelerators(QWidget *window) : QObject(window), m_window(window)
{}

void Accelerators::add(SpeedButton *button)
{
    const QChar letter = button->accelerator();
    if (letter.isNull())
        return;
    const auto run = [button] {
        if (button->isEnabled())
            button->click();
    };
    for (const QString &keys : {QStringLiteral("Alt+") + letter, QString(letter)}) {
        auto *shortcut = new QShortcut(QKeySequence(keys), m_window);
        shortcut->setContext(Qt::WindowShortcut);
        // The button as context ends the connection when it is destroyed, so run never uses a dead
        // pointer.
        connect(shortcut, &QShortcut::activated, button, run);
    }
}
