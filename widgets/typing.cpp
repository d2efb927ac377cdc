/*
 * Accepts the ShortcutOverride event that precedes a shortcut when the key prints a character, so
 * Qt delivers it as ordinary typing instead.
 */
#include "typing.h"

#include <QKeyEvent>

bool claimTypedCharacter(QEvent *event)
{
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers mods = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (mods != Qt::NoModifier || key->text().isEmpty() || !key->text().at(0).isPrint())
        return false;
    key->accept();
    return true;
}
