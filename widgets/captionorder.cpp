/*
 * Builds a folded key for each text on every call and compares the keys.
 */
#include "captionorder.h"

namespace {

QString sortKey(const QString &text)
{
    QString key;
    key.reserve(text.size());
    for (QChar ch : text) {
        if (ch == u'\'' || ch == u'-')
            continue;
        const QString decomposed = ch.decomposition();
        // "è" decomposes to "e" and a grave accent; keeping the first leaves "e".
        const QChar base = decomposed.isEmpty() ? ch : decomposed.at(0);
        key.append(base.toCaseFolded());
    }
    return key;
}

} // namespace

bool captionLess(const QString &a, const QString &b)
{
    const int c = QString::compare(sortKey(a), sortKey(b), Qt::CaseSensitive);
    return c != 0 ? c < 0 : a < b;
}
