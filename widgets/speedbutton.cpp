/*
 * Sets up a tool button that takes no focus and holds no shortcut, and describes it to assistive
 * technology as if it had one. The first button constructed installs a factory, through which Qt
 * obtains the accessible object for a button. That object asks the button for its accelerator
 * letter, turns it into a key binding, and presses the button through click.
 */
#include "speedbutton.h"

#include "controlplacement.h"

#include <QAccessibleWidget>
#include <QIcon>
#include <QRegularExpression>
#include <QKeySequence>
#include <QPixmap>

namespace {

// A speed button as a screen reader knows it: a push button named by its
// caption whose accelerator is its key binding (Alt+L), though the button
// holds no shortcut of its own (the window's Accelerators run it).
class SpeedButtonAccessible : public QAccessibleWidget {
public:
    explicit SpeedButtonAccessible(SpeedButton *button) : QAccessibleWidget(button, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            if (!button()->accessibleName().isEmpty())
                return button()->accessibleName();
            // Drops each "&" that no other "&" follows, so a mnemonic mark vanishes and a doubled
            // one leaves a single character: "Save && &Load" is read as "Save & Load".
            return QString(button()->text()).remove(QRegularExpression(QStringLiteral("&(?!&)")));
        case QAccessible::Accelerator:
            return keyBinding();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.pressed = button()->isDown();
        return s;
    }

    QStringList actionNames() const override
    {
        return button()->isEnabled() ? QStringList{pressAction()} : QStringList{};
    }

    void doAction(const QString &actionName) override
    {
        // Checked again here because a reader may ask for an action it listed before the button
        // was disabled.
        if (actionName == pressAction() && button()->isEnabled())
            button()->click();
    }

    QStringList keyBindingsForAction(const QString &actionName) const override
    {
        if (actionName == pressAction() && !keyBinding().isEmpty())
            return {keyBinding()};
        return {};
    }

private:
    SpeedButton *button() const { return static_cast<SpeedButton *>(widget()); }

    QString keyBinding() const
    {
        const QChar letter = button()->accelerator();
        if (letter.isNull())
            return {};
        // Qt's key codes for Latin letters equal their upper-case character codes, which is why
        // accelerator's upper-casing matters here. PortableText keeps "Alt" the same in every
        // language.
        return QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(letter.unicode())))
            .toString(QKeySequence::PortableText);
    }
};

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (className == QLatin1String("SpeedButton"))
        return new SpeedButtonAccessible(static_cast<SpeedButton *>(object));
    // Null tells Qt that this factory does not serve the class, so others are asked.
    return nullptr;
}

} // namespace

SpeedButton::SpeedButton(QWidget *parent, const char *name, QRect geometry, const QString &caption, const char *picture)
    : QToolButton(parent), m_caption(caption)
{
    static const bool accessible = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)accessible;
    controlplacement::place(this, name, geometry);
    // setText makes a shortcut out of the "&" letter, so it has to come before the shortcut is
    // cleared.
    setText(caption);
    // The window's Accelerators run the button, hidden or not; the button's
    // own mnemonic would only work while it is shown.
    setShortcut(QKeySequence());
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setAutoRaise(false);
    QIcon icon;
    const QString base = QStringLiteral(":/pictures/%1").arg(QString::fromLatin1(picture));
    icon.addPixmap(QPixmap(base + QStringLiteral(".xpm")), QIcon::Normal);
    icon.addPixmap(QPixmap(base + QStringLiteral("_disabled.xpm")), QIcon::Disabled);
    setIcon(icon);
    setIconSize(QSize(16, 16));
}

QChar SpeedButton::accelerator() const
{
    // Stops one short of the end, so a final "&" with no letter after it counts for nothing. A
    // doubled "&" is skipped as a pair: in "A&&B &c" the result is C, not B.
    for (qsizetype i = 0; i + 1 < m_caption.size(); ++i) {
        if (m_caption.at(i) == u'&') {
            if (m_caption.at(i + 1) != u'&')
                return m_caption.at(i + 1).toUpper();
            ++i;
        }
    }
    return {};
}
