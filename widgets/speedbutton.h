#pragma once

#include <QToolButton>

// A push button with a picture left of its caption. It never takes the
// keyboard focus; the letter after "&" in its caption is its accelerator
// (see Accelerators), which works even while the button is hidden. Screen
// readers are told it as the button's key binding ("Alt+L").
class SpeedButton : public QToolButton {
    Q_OBJECT
public:
    // picture names a pair of pictures, ":/pictures/<name>.xpm" and
    // ":/pictures/<name>_disabled.xpm".
    SpeedButton(QWidget *parent, const char *name, QRect geometry, const QString &caption, const char *picture);

    // The accelerator letter, upper case, or a null QChar when there is none.
    QChar accelerator() const;

private:
    QString m_caption;
};
