#pragma once

#include "dialogwindow.h"

class SpeedButton;

// The software-data dialog: the part of a unit that describes the software
// used. Filled at every title pick, shown only by the Software command; it
// keeps its values and its place between showings.
class SoftwareDialog : public DialogWindow {
    Q_OBJECT
public:
    explicit SoftwareDialog(QWidget *parent = nullptr);

    // The "Ritorna" button.
    SpeedButton *closeButton() const { return m_closeButton; }

    // Unticks every device and puts every choice back on its first option,
    // as a unit shows before its own fields are put in.
    void resetChoices();
    void closeDialog();

private:
    SpeedButton *m_closeButton = nullptr;
};
