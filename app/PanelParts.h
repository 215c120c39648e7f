#pragma once
// What the panels shown in the CTCSS grid's place share: a control placed by name and bounds, and the close
// button in the top right corner.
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
