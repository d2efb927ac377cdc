/*
 * A caption that enlarges its design size where the text needs more.
 */
#include "label.h"

#include "controlplacement.h"

Label::Label(QWidget *parent, const char *name, QRect geometry, const QString &caption, QWidget *describes)
    : QLabel(caption, parent)
{
    controlplacement::place(this, name, geometry);
    setTextFormat(Qt::PlainText);
    // Measured after the text format is set, since that affects the size hint.
    resize(qMax(width(), sizeHint().width()), qMax(height(), sizeHint().height()));
    if (describes)
        setBuddy(describes);
}
