#include "checkbox.h"

#include "controlplacement.h"

CheckBox::CheckBox(QWidget *parent, const char *name, QRect geometry, const QString &caption,
                   int tabIndex, Caption side)
    : QCheckBox(caption, parent)
{
    controlplacement::place(this, name, geometry);
    controlplacement::setTabIndex(this, tabIndex);
    if (side == Caption::Left)
        setLayoutDirection(Qt::RightToLeft);
    connect(this, &QCheckBox::toggled, this, &CheckBox::click);
}
