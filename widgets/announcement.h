#pragma once

class QString;
class QWidget;

// Tells a screen reader a short text without moving the focus: the count
// after a search, the zoom after Ctrl++. A reader speaks a notification
// when it appears, so the text is shown for a moment as one, by a
// one-pixel widget of the window that nobody sees.
namespace announcement {

void announce(QWidget *window, const QString &text);

} // namespace announcement
