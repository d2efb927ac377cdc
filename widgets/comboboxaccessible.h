#pragma once

#include "textboxaccessible.h"

#include <QAccessibleWidget>

class ComboBox;

// What a combo box tells assistive technology: its own name (the caption
// beside or around it), as its value the text it holds (empty when it holds
// none), and as children what Qt's own combo boxes expose: the drop-down
// list, one item per entry, and the text line. The stock interface would
// name the box by its text, so two boxes holding the same text, or none,
// could not be told apart.
class ComboBoxAccessible : public QAccessibleWidget {
public:
    explicit ComboBoxAccessible(QWidget *widget);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;

    // Lets every ComboBox be described by this interface.
    static void install();

private:
    ComboBox *comboBox() const;
};

// The text line inside a combo box. It holds the focus once an entry is
// picked, so a reader asked where it is must hear the box's name and
// description from it. While the line is empty it stays unnamed: a reader
// would otherwise read the name as the text the box holds.
class ComboBoxLineAccessible : public TextBoxAccessible {
public:
    explicit ComboBoxLineAccessible(QWidget *widget);

    QString text(QAccessible::Text t) const override;

private:
    ComboBox *comboBox() const;
};
