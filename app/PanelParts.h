#pragma once
// What the panels shown in the CTCSS grid's place share: a control placed by name and bounds, the close
// button in the top right corner, and a spin box as one control.
#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

template <class W> W* placedControl(W* widget, const char* name, QRect bounds) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(bounds);
    return widget;
}

inline QPushButton* makePanelCloseButton(QWidget* panel, const char* name, const QString& accessibleName) {
    auto* button = placedControl(new QPushButton(QStringLiteral(" "), panel), name, {320, 8, 25, 25});
    button->setIcon(panel->style()->standardIcon(QStyle::SP_DialogCancelButton));
    button->setAccessibleName(accessibleName);
    button->setAutoDefault(false); // Enter is the window's business
    return button;
}

// A spin box as one control with one name: its text box takes no focus of its own, the box takes it (Tab, and a
// click on the text) and hands the keys on to the text. Qt gives the text box's focus policy to the box as well,
// so the box's own is set again after it.
inline void makeOneStop(QAbstractSpinBox* spin) {
    const Qt::FocusPolicy policy = spin->focusPolicy();
    if (auto* edit = spin->findChild<QLineEdit*>()) edit->setFocusPolicy(Qt::NoFocus);
    spin->setFocusPolicy(policy);
}
