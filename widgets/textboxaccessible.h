#pragma once

#include <QAccessibleTextInterface>
#include <QAccessibleWidget>

class QLineEdit;

// What a one-line box tells a screen reader: a masked box its value as
// stored (digits and spaces, never the "_" that marks an unfilled
// position), any box its text with attribute ranges that hold the offset
// asked about (Qt's own interface gives empty ranges, and a reader then
// drops the last character).
class TextBoxAccessible : public QAccessibleWidget,
                          public QAccessibleTextInterface,
                          public QAccessibleEditableTextInterface {
public:
    explicit TextBoxAccessible(QWidget *widget);

    void *interface_cast(QAccessible::InterfaceType t) override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    // Edits by assistive technology, as typing would make them (a read-only
    // box takes none; a masked box takes digits from the keyboard only).
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

    // Lets every one-line box outside a combo box be described by this
    // interface.
    static void install();

private:
    QLineEdit *lineEdit() const;
    // The characters a reader is given, one for each character shown.
    QString content() const;
};
