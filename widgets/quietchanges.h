#pragma once

// While a window fills many boxes at once (a unit shown), the text changes
// of the boxes that do not hold the focus are not told to assistive
// technology: a screen reader reads those boxes when it gets to them, and
// a hundred such changes kept it from saying the one that matters, the
// title picked, for half a second. States, names and values are still told.
class QuietTextChanges {
public:
    QuietTextChanges();
    ~QuietTextChanges();
    QuietTextChanges(const QuietTextChanges &) = delete;
    QuietTextChanges &operator=(const QuietTextChanges &) = delete;
};
