#include "checkbox.h"

#include "captionfit.h"
#include "controlplacement.h"

#include <QEvent>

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

bool CheckBox::event(QEvent *event)
{
    if (event->type() == QEvent::Polish)
        fitCaption(this);
    return QCheckBox::event(event);
}
