#include "captionfit.h"

#include <QAbstractButton>
#include <QFontMetrics>

#include <cmath>

void fitCaption(QAbstractButton *button)
{
    // Only the width is the button's own: family and size follow the
    // window's font, zoomed or not.
    button->setFont(QFont());
    const int needed = button->sizeHint().width();
    if (needed <= button->width() || button->text().isEmpty())
        return;
    const int textWidth = QFontMetrics(button->font()).horizontalAdvance(button->text());
    const int room = button->width() - (needed - textWidth) - 1;
    if (textWidth <= 0 || room <= 0)
        return;
    const int stretch = static_cast<int>(std::floor(100.0 * room / textWidth));
    QFont narrowed;
    narrowed.setStretch(qBound(80, stretch, 100));
    button->setFont(narrowed);
}
