#pragma once

class QEvent;

// Text boxes keep every plain letter typed into them, read-only ones too, so
// that a bare-letter accelerator never fires while the focus is in one.
// Call from event(); returns true when the event was such a letter.
bool claimTypedCharacter(QEvent *event);
