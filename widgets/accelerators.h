#pragma once

#include <QObject>

class QWidget;
class SpeedButton;

// The accelerators of a window's speed buttons: Alt plus the letter, or the
// bare letter while the focused control takes no typed characters (a check
// box, an option), clicks the button, shown or hidden, as long as it is
// enabled. Text boxes keep their letters (they claim them, see typing.h).
class Accelerators : public QObject {
    Q_OBJECT
public:
    explicit Accelerators(QWidget *window);
    void add(SpeedButton *button);

private:
    QWidget *m_window;
};
