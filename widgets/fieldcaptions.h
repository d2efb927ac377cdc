#pragma once

#include "fieldtable.h"

#include <QString>
#include <QStringList>

// The texts the windows show for a unit's fields, taken from the field
// table: the one place they are written, shared with printing and exports.
namespace fieldcaptions {

inline QString caption(const char *key)
{
    return QString::fromUtf8(unitfile::fieldByKey(key)->label);
}

inline QString section(unitfile::FieldSection section)
{
    return QString::fromUtf8(unitfile::sectionHeading(section));
}

inline QString timing(std::size_t row)
{
    return QString::fromUtf8(unitfile::timingRows()[row].caption);
}

// The option texts of an option group, so that the dialog and the stored
// numbers cannot drift apart.
inline QStringList options(const char *key)
{
    QStringList out;
    for (const char *o : unitfile::fieldByKey(key)->options)
        out.append(QString::fromUtf8(o));
    return out;
}

} // namespace fieldcaptions
