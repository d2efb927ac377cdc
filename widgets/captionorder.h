#pragma once

#include <QString>

// The order of a sorted list: letters compared regardless of case and accent,
// apostrophes and hyphens ignored as in a word sort ("L'uomo" after
// "Lettura"), ties settled by the plain text.
bool captionLess(const QString &a, const QString &b);
