#include "windowstyle.h"

#include <QApplication>

namespace windowstyle {

QFont designFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setFamilies(QStringList{QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                                 QStringLiteral("Arimo"), QStringLiteral("DejaVu Sans Condensed")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

QFont designFontAtDesktopSize()
{
    QFont face = designFont();
    const QFont desktop = QApplication::font();
    if (desktop.pointSizeF() > 0)
        face.setPointSizeF(desktop.pointSizeF());
    else
        face.setPixelSize(desktop.pixelSize());
    return face;
}

QSize clientSize(QSize outer)
{
    // An outer 400 x 300 leaves 392 x 273.
    return outer - QSize(2 * 4, 2 * 4 + 19);
}

} // namespace windowstyle
