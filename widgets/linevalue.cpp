#include "linevalue.h"

#include "ansitext.h"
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

// Each keeps one form of the whole value, the other dropped after the copy
// (whole may be the value kept until now).
void LineValue::keep(const QString &whole, qsizetype restFrom)
{
    m_whole = whole;
    m_wholeAnsi = {};
    m_ansiOwner.reset();
    startKeeping(m_whole.left(restFrom), restFrom);
}

void LineValue::keepAnsi(std::shared_ptr<const void> owner, std::string_view whole, qsizetype restFrom)
{
    m_ansiOwner = std::move(owner);
    m_wholeAnsi = whole;
    m_whole = QString();
    startKeeping(fromAnsi(m_wholeAnsi.substr(0, static_cast<std::size_t>(restFrom))), restFrom);
}

void LineValue::startKeeping(QString shown, qsizetype restFrom)
{
    m_shown = std::move(shown);
    m_restFrom = restFrom;
    m_edited = false;
    m_restLeftOut = false;
}

void LineValue::drop()
{
    m_whole = QString();
    m_wholeAnsi = {};
    m_ansiOwner.reset();
}

bool LineValue::showsKeptStart() const
{
    return keepsWhole() && !m_edited && !m_restLeftOut && m_box->text() == m_shown;
}

void LineValue::set(const QString &value)
{
    // Setting the text it holds again would tell a screen reader of a new
    // text (a pick puts the title in the box before the unit is loaded).
    if ((showsKeptStart() && keepsAnsi()) ? readsAs(m_wholeAnsi, value) : value == this->value())
        return;
    const qsizetype shown = longtext::shownLength(value, longtext::kShownInBox);
    if (shown == value.size()) {
        drop();
        m_box->setText(value);
        return;
    }
    keep(value, shown);
    m_box->setText(m_shown);
}

void LineValue::setAnsi(std::string_view bytes, std::shared_ptr<const void> owner)
{
    const auto size = static_cast<qsizetype>(bytes.size());
    if (size <= longtext::kShownInBox) {
        set(fromAnsi(bytes));
        return;
    }
    // Compared as they stand: the whole text of either is never made.
    if (showsKeptStart() && (keepsAnsi() ? m_wholeAnsi == bytes : readsAs(bytes, m_whole)))
        return;
    if (!owner) {
        auto copy = std::make_shared<const std::string>(bytes);
        bytes = *copy;
        owner = std::move(copy);
    }
    keepAnsi(std::move(owner), bytes, longtext::kShownInBox); // a byte is one character, never half a pair
    m_box->setText(m_shown);
}

void LineValue::adopt(const QString &whole)
{
    const qsizetype shown = longtext::shownLength(whole, longtext::kShownInBox);
    if (shown < whole.size() && m_box->text() == QStringView(whole).left(shown))
        keep(whole, shown);
    else
        drop();
}

void LineValue::adoptAnsi(std::shared_ptr<const void> owner, std::string_view whole)
{
    constexpr auto shown = static_cast<std::size_t>(longtext::kShownInBox);
    if (whole.size() > shown && readsAs(whole.substr(0, shown), m_box->text()))
        keepAnsi(std::move(owner), whole, longtext::kShownInBox);
    else
        drop();
}

QString LineValue::value() const
{
    QString shown = m_box->text();
    if (!keepsWhole() || m_restLeftOut || shown != m_shown)
        return shown;
    if (keepsAnsi()) {
        if (!m_edited)
            return fromAnsi(m_wholeAnsi);
        return shown + fromAnsi(m_wholeAnsi.substr(static_cast<std::size_t>(m_restFrom)));
    }
    if (!m_edited)
        return m_whole;
    shown.append(QStringView(m_whole).mid(m_restFrom));
    return shown;
}

std::string LineValue::ansiValue() const
{
    if (!keepsAnsi() || m_restLeftOut || m_box->text() != m_shown)
        return toAnsi(value());
    if (!m_edited)
        return std::string(m_wholeAnsi);
    std::string value = toAnsi(m_box->text());
    value += m_wholeAnsi.substr(static_cast<std::size_t>(m_restFrom));
    return value;
}

void LineValue::edited(const QString &shown)
{
    if (!keepsWhole())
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
    if (keepsWhole() && !m_restLeftOut && shown != m_shown)
        drop();
}
