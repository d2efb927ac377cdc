#pragma once

#include "dialogwindow.h"

class Memo;

// The readme dialog: the program's instructions from leggimi.txt, loaded once
// at start-up and shown on request. It keeps its place between showings.
class ReadmeDialog : public DialogWindow {
    Q_OBJECT
public:
    explicit ReadmeDialog(QWidget *parent = nullptr);

    // The box that shows the instructions.
    Memo *textBox() const { return m_textBox; }

private:
    Memo *m_textBox = nullptr;
};
