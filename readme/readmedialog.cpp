/*
 * Builds the readme window in one pass: name, caption, font and size, then its single text box,
 * which gets no text here and is filled by callers through textBox().
 */
#include "readmedialog.h"

#include "controlplacement.h"
#include "memo.h"
#include "windowstyle.h"
#include "zoom.h"

ReadmeDialog::ReadmeDialog(QWidget *parent) : DialogWindow(parent)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Orbelo                       Istruzioni per l'uso del programma"));
    setFont(windowstyle::designFont());
    resize(windowstyle::clientSize(QSize(602, 446)));

    m_textBox = new Memo(this, "Memo1", {8, 8, 585, 403}, 0);
    m_textBox->setAccessibleName(QStringLiteral("Istruzioni per l'uso del programma"));
    controlplacement::applyTabOrder(this);
    m_textBox->setFocus();
    zoom::attach(this);
}
