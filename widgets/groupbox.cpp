#include "groupbox.h"

#include "controlplacement.h"

GroupBox::GroupBox(QWidget *parent, const char *name, QRect geometry, const QString &caption, int tabIndex)
    : QGroupBox(caption, parent)
{
    controlplacement::place(this, name, geometry);
    controlplacement::setTabIndex(this, tabIndex);
    // Named by its own caption: a frame inside a captioned frame would
    // otherwise be announced by the outer one's.
    if (!caption.isEmpty())
        setAccessibleName(caption);
}
