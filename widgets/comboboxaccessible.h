#pragma once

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
