#pragma once

#include <QFont>
#include <QStringList>
#include <QSize>

// What the three windows share of their look.
namespace windowstyle {

// The design's font is an 8-point sans serif drawn 11 pixels high; where it
// is missing, a sans serif of close width stands in (Liberation Sans has the
// widths of the usual Windows sans serif).
QFont designFont();
// The same faces at the desktop's size, for windows that follow the
// desktop's size of text: the system's default face may be missing (wine
// has none of Windows' own fonts), and a window would then show a stand-in
// serif, and nothing in its boxes.
QFont designFontAtDesktopSize();

// The client area of a window whose outer size, standard frame included, is
// outer: the design counts a 4-pixel border and a 19-pixel caption bar.
QSize clientSize(QSize outer);

} // namespace windowstyle
