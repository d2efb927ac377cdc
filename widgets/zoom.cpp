/*
 * Enlarges whole windows by a percentage that they share and that is remembered between runs.
 * attach records a window's size, font and placed controls as they are at that moment, so it must
 * be called once the layout is complete and still unscaled. setPercent and the shortcuts change
 * the shared percentage, and show then recomputes each recorded window. It starts from the
 * recorded design, not from the current geometry, so rounding does not build up over repeated
 * zooming.
 */
#include "zoom.h"

#include "announcement.h"

#include "controlplacement.h"
#include "errorreport.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zoom {
namespace {

constexpr const char *kKey = "zoom/percent";

QSettings settings()
{
    return QSettings(QStringLiteral("Orbelo"), QStringLiteral("Orbelo"));
}

int toStep(int percent)
{
    const int clamped = qBound(kSmallest, percent, kLargest);
    // Rounds to the nearest step counted from kSmallest: with a step of 10, a value 26 above it
    // would become (26 + 5) / 10 * 10 = 30 above it.
    return kSmallest + (clamped - kSmallest + kStep / 2) / kStep * kStep;
}

// A control as the design places it.
struct Placed {
    // Becomes null when the control is destroyed, and show then skips it.
    QPointer<QWidget> control;
    QRect geometry;
    // Left invalid for anything but a button with an icon; show tests this before it scales.
    QSize iconSize;
};

// A window as designed.
struct Design {
    QPointer<QWidget> window;
    QSize size;
    QFont font;
    std::vector<Placed> controls;
};

std::vector<Design> &designs()
{
    static std::vector<Design> all;
    return all;
}

int &current()
{
    // Read from the settings on first use only. A missing or non-numeric entry gives kSmallest,
    // and any other number is brought onto a valid step.
    static int percent = [] {
        bool ok = false;
        const int stored = settings().value(QString::fromLatin1(kKey)).toInt(&ok);
        return ok ? toStep(stored) : kSmallest;
    }();
    return percent;
}

// Edges are scaled, not sizes, so controls that touch in the design touch
// when zoomed, and none overlaps its neighbour.
QRect scaled(const QRect &r, int percent)
{
    const auto at = [percent](int v) { return static_cast<int>(std::lround(v * percent / 100.0)); };
    const int left = at(r.left());
    const int top = at(r.top());
    // At 150 %, a control at 3 with width 5 runs from 5 to 12, and its neighbour at 8 starts at
    // 12. Scaling the width by itself would give 8 and overlap by a pixel. The far edge is left
    // plus width because QRect's right() is one less.
    return QRect(left, top, at(r.left() + r.width()) - left, at(r.top() + r.height()) - top);
}

// Text is never drawn larger than the factor, so it fits wherever it fits
// in the design.
QFont scaled(QFont font, int percent)
{
    // A font sized in points reports a pixel size of -1, hence the second branch. Rounding is
    // downwards: 11 pixels at 125 % are 13.75, drawn as 13.
    if (font.pixelSize() > 0)
        font.setPixelSize(qMax(1, static_cast<int>(std::floor(font.pixelSize() * percent / 100.0))));
    else if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * percent / 100.0);
    return font;
}

// A window grown past the screen's edge is moved back onto it.
void keepOnScreen(QWidget *window)
{
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen || !window->isVisible())
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    QPoint to = frame.topLeft();
    // The + 1 makes up for right() being the last pixel inside. The outer qMax wins when the
    // window is larger than the screen, so its top left corner stays reachable.
    to.setX(qMax(area.left(), qMin(to.x(), area.right() + 1 - frame.width())));
    to.setY(qMax(area.top(), qMin(to.y(), area.bottom() + 1 - frame.height())));
    if (to != frame.topLeft())
        window->move(to);
}

void show(const Design &design, int percent)
{
    QWidget *window = design.window;
    if (!window)
        return;
    // Fonts first: check boxes and options fit their captions again when
    // they are resized next.
    window->setFont(scaled(design.font, percent));
    for (const Placed &p : design.controls) {
        if (!p.control)
            continue;
        p.control->setGeometry(scaled(p.geometry, percent));
        // A caption drawn larger is not always exactly as much wider: a
        // label grows to show it whole, as it does at 100 %.
        if (auto *label = qobject_cast<QLabel *>(p.control.data()))
            label->resize(label->size().expandedTo(label->sizeHint()));
        if (auto *button = qobject_cast<QAbstractButton *>(p.control.data()); button && p.iconSize.isValid())
            button->setIconSize(p.iconSize * percent / 100);
    }
    window->resize(scaled(QRect(QPoint(0, 0), design.size), percent).size());
    keepOnScreen(window);
}

void store(int percent)
{
    QSettings s = settings();
    s.setValue(QString::fromLatin1(kKey), percent);
    // Writes at once, so that status reports a failure now; the user is told of it once per run.
    s.sync();
    static bool told = false;
    if (s.status() != QSettings::NoError && !told) {
        told = true;
        errorreport::tell(QStringLiteral("L'ingrandimento non potr\u00E0 essere ricordato al prossimo avvio: "
                                         "il file %1 non si pu\u00F2 scrivere.")
                              .arg(s.fileName()));
    }
}

} // namespace

int percent()
{
    return current();
}

void setPercent(int percent)
{
    const int step = toStep(percent);
    if (step != current()) {
        current() = step;
        for (const Design &design : designs())
            show(design, step);
    }
    // Stored even when the step is unchanged, which also replaces a saved number that toStep had
    // to adjust.
    store(step);
}

void attach(QWidget *window)
{
    Design design{window, window->size(), window->font(), {}};
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // Child windows and widgets not reported as placed stay out of the design, so show does
        // not set their geometry.
        if (w->isWindow() || !controlplacement::isPlaced(w))
            continue;
        const auto *button = qobject_cast<QAbstractButton *>(w);
        design.controls.push_back(
            {w, w->geometry(), button && !button->icon().isNull() ? button->iconSize() : QSize()});
    }
    auto &all = designs();
    // Entries of destroyed windows are dropped here, which keeps the list from growing as windows
    // come and go.
    all.erase(std::remove_if(all.begin(), all.end(), [](const Design &d) { return d.window.isNull(); }), all.end());
    all.push_back(design);
    if (current() != kSmallest)
        show(design, current());

    const auto add = [window](const QKeySequence &keys, int change) {
        auto *shortcut = new QShortcut(keys, window);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, window, [window, change] {
            // A change of 0 stands for a return to kSmallest. Steps past either end are clamped by
            // setPercent, so the announcement reads current() afterwards to give the value really
            // in force.
            setPercent(change == 0 ? kSmallest : current() + change);
            announcement::announce(window, QStringLiteral("%1 %").arg(current()));
        });
    };
    add(QKeySequence::ZoomIn, kStep);
    // On many keyboards "+" is Shift and "=", so this lets Ctrl with the unshifted key zoom in
    // too.
    add(QKeySequence(Qt::CTRL | Qt::Key_Equal), kStep);
    add(QKeySequence::ZoomOut, -kStep);
    add(QKeySequence(Qt::CTRL | Qt::Key_0), 0);
}

} // namespace zoom
