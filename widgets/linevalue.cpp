#include "linevalue.h"

#include "longtext.h"

#include <QLineEdit>
#include <QStringView>

LineValue::LineValue(QLineEdit *box) : QObject(box), m_box(box)
{
    // A user's edit (an undo too) is reported, with the cursor already moved,
    // before the change of text it makes.
    connect(box, &QLineEdit::textEdited, this, &LineValue::edited);
    connect(box, &QLineEdit::textChanged, this, &LineValue::changed);
}

void LineValue::keep(const QString &whole, qsizetype restFrom)
{
    m_whole = whole;
    m_restFrom = restFrom;
    m_shown = whole.left(restFrom);
    m_edited = false;
    m_restLeftOut = false;
}

void LineValue::set(const QString &value)
{
    // Setting the text it holds again would tell a screen reader of a new
    // text (a pick puts the title in the box before the unit is loaded).
    if (value == this->value())
        return;
    const qsizetype shown = longtext::shownLength(value, longtext::kShownInBox);
    if (shown == value.size()) {
        m_whole = QString();
        m_box->setText(value);
        return;
    }
    keep(value, shown);
    m_box->setText(m_shown);
}

void LineValue::adopt(const QString &whole)
{
    const qsizetype shown = longtext::shownLength(whole, longtext::kShownInBox);
    if (shown < whole.size() && m_box->text() == QStringView(whole).left(shown))
        keep(whole, shown);
    else
        m_whole = QString();
}

QString LineValue::value() const
{
    QString shown = m_box->text();
    if (m_whole.isNull() || m_restLeftOut || shown != m_shown)
        return shown;
    if (!m_edited)
        return m_whole;
    shown.append(QStringView(m_whole).mid(m_restFrom));
    return shown;
}

void LineValue::edited(const QString &shown)
{
    if (m_whole.isNull())
        return;
    if (m_restLeftOut) {
        m_restLeftOut = shown != m_shown;
    } else if (m_box->cursorPosition() < shown.size()) {
        m_shown = shown;
        m_edited = true;
    } else {
        m_restLeftOut = true;
    }
}

void LineValue::changed(const QString &shown)
{
    // Set by the program to another text: the rest is no longer needed.
    if (!m_whole.isNull() && !m_restLeftOut && shown != m_shown)
        m_whole = QString();
}
