#pragma once

class QWidget;

// Zoom for low vision. Every window attached shows its design (places,
// sizes, fonts and pictures) enlarged by one factor, in steps of 25 % from
// 100 % to 300 %: Ctrl++ (or Ctrl+=), Ctrl+- and Ctrl+0 in any of them
// enlarge, shrink and reset all of them at once. The factor is kept for
// the next start. The desktop's own scale (QT_SCALE_FACTOR, a high-DPI
// screen) applies on top, as to any window.
namespace zoom {

inline constexpr int kSmallest = 100;
inline constexpr int kLargest = 300;
inline constexpr int kStep = 25;

// Takes the places, sizes and fonts the window and its placed controls
// have now as its design at 100 %, and shows it at the program's zoom.
void attach(QWidget *window);

// The zoom in percent.
int percent();
// Shows every attached window at this zoom (brought to a step between the
// smallest and the largest) and keeps it for the next start.
void setPercent(int percent);

} // namespace zoom
