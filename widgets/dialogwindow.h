#pragma once

#include <QDialog>

// A modal dialog of the program: centred on the screen the first time it is
// shown, where the user left it afterwards. It has no default or cancel
// button, so Enter and Escape do nothing; its close box closes it.
class DialogWindow : public QDialog {
    Q_OBJECT
public:
    explicit DialogWindow(QWidget *parent = nullptr);

    int exec() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_shown = false;
};
