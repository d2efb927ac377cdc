#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <string>
#include <string_view>

class QLineEdit;

// The value of a one-line box, of any length. A value too long to lay out
// quickly is shown by its start and kept whole here, so it is given back
// whole. Editing the shown start keeps the rest after it, unless the edit
// reaches the end of what is shown (as selecting all and typing does): then
// the rest is left out, until an undo brings back the text it followed.
class LineValue : public QObject {
public:
    explicit LineValue(QLineEdit *box);

    // Puts the value in the box; the cursor ends after the shown text. The
    // value the box already holds leaves it untouched.
    void set(const QString &value);
    // The same for a value of Windows-1252 bytes (one character a byte): a
    // long one is kept as its bytes, half the room of its text, and made
    // text only when asked for whole. Bytes that owner keeps are shared,
    // others copied.
    void setAnsi(std::string_view bytes, std::shared_ptr<const void> owner = {});
    // The box has just been given the shown start of whole by another way
    // (a pick in a list): the value is whole again.
    void adopt(const QString &whole);
    // The same for a whole of Windows-1252 bytes that owner keeps: they are
    // shared, not copied.
    void adoptAnsi(std::shared_ptr<const void> owner, std::string_view whole);
    QString value() const;
    // The value as Windows-1252 bytes (a character without one as '?'):
    // the bytes given, while they are kept and not edited.
    std::string ansiValue() const;

private:
    void keep(const QString &whole, qsizetype restFrom);
    void keepAnsi(std::shared_ptr<const void> owner, std::string_view whole, qsizetype restFrom);
    void drop();
    // Only values too long to show whole are kept, so a kept one is never empty.
    bool keepsAnsi() const { return !m_wholeAnsi.empty(); }
    bool keepsWhole() const { return !m_whole.isNull() || keepsAnsi(); }
    void startKeeping(QString shown, qsizetype restFrom);
    // The box shows the kept value's start as it was put there.
    bool showsKeptStart() const;
    void edited(const QString &shown);
    void changed(const QString &shown);

    QLineEdit *m_box;
    QString m_whole;                         // null while the box shows the whole value
    std::string_view m_wholeAnsi;            // the whole value instead, as its bytes
    std::shared_ptr<const void> m_ansiOwner; // what holds those bytes
    QString m_shown;                         // the box's text that the rest follows
    qsizetype m_restFrom = 0;
    bool m_edited = false;      // the shown start was edited, the rest kept
    bool m_restLeftOut = false; // an edit reached the end of the shown text
};
