#include "captionfit.h"

#include <QAbstractButton>
#include <QFontMetrics>

#include <cmath>

void fitCaption(QAbstractButton *button)
{
    QFont font = button->font();
    font.setStretch(QFont::AnyStretch);
    button->setFont(font);
    const int needed = button->sizeHint().width();
    if (needed <= button->width() || button->text().isEmpty())
        return;
    const int textWidth = QFontMetrics(font).horizontalAdvance(button->text());
    const int room = button->width() - (needed - textWidth) - 1;
    if (textWidth <= 0 || room <= 0)
        return;
    const int stretch = static_cast<int>(std::floor(100.0 * room / textWidth));
    font.setStretch(qBound(80, stretch, 100));
    button->setFont(font);
}
