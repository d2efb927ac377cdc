#pragma once

#include <QAccessibleWidget>

class ComboBox;

// What a combo box tells assistive technology: its own name (the caption
// beside or around it) and, as its value, the text it holds. The stock
// interface would name it by its text, so two boxes holding the same text,
// or none, could not be told apart.
class ComboBoxAccessible : public QAccessibleWidget {
public:
    explicit ComboBoxAccessible(QWidget *widget);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;

    // Lets every ComboBox be described by this interface.
    static void install();

private:
    ComboBox *comboBox() const;
};
