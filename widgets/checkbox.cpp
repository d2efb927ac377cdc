#include "checkbox.h"

#include "captionfit.h"
#include "controlplacement.h"

#include <QEvent>

CheckBox::CheckBox(QWidget *parent, const char *name, QRect geometry, const QString &caption, int tabIndex,
                   Caption side)
    : QCheckBox(caption, parent)
{
    controlplacement::place(this, name, geometry);
    controlplacement::setTabIndex(this, tabIndex);
    if (side == Caption::Left)
        setLayoutDirection(Qt::RightToLeft);
    connect(this, &QCheckBox::toggled, this, &CheckBox::changed);
}

bool CheckBox::event(QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Polish)
        fit();
    const bool handled = QCheckBox::event(event);
    // Fitted again when the window's font or the box's width changes (zoom).
    if ((type == QEvent::FontChange || type == QEvent::Resize) && testAttribute(Qt::WA_WState_Polished))
        fit();
    return handled;
}

// Not again for the font change the fitting itself makes.
void CheckBox::fit()
{
    if (m_fitting)
        return;
    m_fitting = true;
    fitCaption(this);
    m_fitting = false;
}
