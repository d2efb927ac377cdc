#pragma once

#include <QCheckBox>

// A check box with a caption. changed() is raised by a click of the user and
// by every change of its state from the program; setting the state it
// already has raises nothing.
class CheckBox : public QCheckBox {
    Q_OBJECT
public:
    enum class Caption { Right, Left };

    CheckBox(QWidget *parent, const char *name, QRect geometry, const QString &caption, int tabIndex,
             Caption side = Caption::Right);

    bool ticked() const { return isChecked(); }
    void setTicked(bool ticked) { setChecked(ticked); }

signals:
    void changed();

protected:
    bool event(QEvent *event) override;

private:
    void fit();
    bool m_fitting = false;
};
