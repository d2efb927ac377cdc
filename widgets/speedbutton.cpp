#include "speedbutton.h"

#include "controlplacement.h"

#include <QIcon>
#include <QPixmap>

SpeedButton::SpeedButton(QWidget *parent, const char *name, QRect geometry, const QString &caption,
                         const char *picture)
    : QToolButton(parent), m_caption(caption)
{
    controlplacement::place(this, name, geometry);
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
    for (qsizetype i = 0; i + 1 < m_caption.size(); ++i) {
        if (m_caption.at(i) == u'&') {
            if (m_caption.at(i + 1) != u'&')
                return m_caption.at(i + 1).toUpper();
            ++i;
        }
    }
    return {};
}
