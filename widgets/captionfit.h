#pragma once

class QAbstractButton;

// Check boxes and options keep the width the design gives them. Where the
// replacement font makes a caption wider than that, the caption's font is
// narrowed just enough to show it whole, never below 80 % of its width.
void fitCaption(QAbstractButton *button);
