#pragma once

#include <QRect>

class QWidget;

// Controls stand where the window design puts them: left and top inside the
// parent's client area, outer width and height, in design pixels.
namespace controlplacement {

void place(QWidget *control, const char *name, QRect geometry);
// The control was placed by the design (not laid out by its parent).
bool isPlaced(const QWidget *control);

// Position of a control in its parent's tab order (counted within the parent).
void setTabIndex(QWidget *control, int index);

// Chains the focus of a whole window: the controls of each parent in their tab
// order, a container's controls where the container stands in that order.
void applyTabOrder(QWidget *window);

// Moves a top-level window so that its frame is centred on its screen.
void centreOnScreen(QWidget *window);

} // namespace controlplacement
