#pragma once

#include <QDialog>

class Memo;

// The readme dialog: the program's instructions from leggimi.txt, loaded once
// at start-up and shown on request. It keeps its place between showings.
class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget *parent = nullptr);

    Memo *Memo1;

    // Shows the dialog modally: centred on the screen the first time, where
    // it was left afterwards.
    int exec() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_shown = false;
};

extern TForm2 *Form2;
