/*
 * Stores a control's design name, geometry and tab index on the widget itself, partly as dynamic
 * properties, and later reads them back to chain the window's focus. Tab indexes must therefore be
 * set before applyTabOrder() runs.
 */
#include "controlplacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace controlplacement {
namespace {
constexpr const char *kTabIndex = "tabIndex";
constexpr const char *kPlaced = "placedByDesign";

void collect(QWidget *parent, QList<QWidget *> &chain)
{
    QList<QWidget *> children;
    for (QObject *o : parent->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        // A child without a tab index is left out together with all it contains.
        if (w && !w->isWindow() && w->property(kTabIndex).isValid())
            children.append(w);
    }
    // Equal indexes keep the order of the parent's child list.
    std::stable_sort(children.begin(), children.end(), [](QWidget *a, QWidget *b) {
        return a->property(kTabIndex).toInt() < b->property(kTabIndex).toInt();
    });
    for (QWidget *w : children) {
        if (w->focusPolicy() & Qt::TabFocus)
            chain.append(w);
        // Descending right after the container gives depth-first order: A(0), box(1) holding B(0)
        // and C(1), then D(2) chain as A, B, C, D if the box takes no Tab focus.
        collect(w, chain);
    }
}
} // namespace

void place(QWidget *control, const char *name, QRect geometry)
{
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(geometry);
    control->setProperty(kPlaced, true);
}

bool isPlaced(const QWidget *control)
{
    return control->property(kPlaced).toBool();
}

void setTabIndex(QWidget *control, int index)
{
    control->setProperty(kTabIndex, index);
}

void applyTabOrder(QWidget *window)
{
    QList<QWidget *> chain;
    collect(window, chain);
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void centreOnScreen(QWidget *window)
{
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect frame = window->frameGeometry();
    frame.moveCenter(area.center());
    window->move(frame.topLeft());
}

} // namespace controlplacement
