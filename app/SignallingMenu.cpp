// The Signalling menu: the selective call, DCS, sub-tone and CW identification panels and the soft tone edges.
#include "app/MainWindow.h"
#include "app/CwPanel.h"
#include "app/DcsPanel.h"
#include "app/SelcallPanel.h"
#include "app/SubTonePanel.h"

#include "audio/SoftEdges.h"
#include "session/ToneSession.h"

#include <QActionGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

// Creates the actions and keeps their pointers in ui_, but connects none of them. It needs
// ui_.mainMenu to exist, and must run before connectSignalling(), which uses these actions.
void MainWindow::createSignallingMenu() {
    ui_.signallingMenu = ui_.mainMenu->addMenu(tr("Signalling"));
    ui_.signallingMenu->setObjectName(QStringLiteral("MenuSignalling"));
    ui_.selcallAction = ui_.signallingMenu->addAction(tr("Selective call"));
    ui_.selcallAction->setObjectName(QStringLiteral("MenuSelcall"));
    ui_.selcallAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    ui_.selcallAction->setShortcutContext(Qt::WindowShortcut);
    addAction(ui_.selcallAction); // live whether or not the menu was ever opened
    ui_.dcsAction = ui_.signallingMenu->addAction(tr("DCS"));
    ui_.dcsAction->setObjectName(QStringLiteral("MenuDCS"));
    ui_.dcsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    ui_.dcsAction->setShortcutContext(Qt::WindowShortcut);
    addAction(ui_.dcsAction);
    ui_.subToneAction = ui_.signallingMenu->addAction(tr("Sub-tone"));
    ui_.subToneAction->setObjectName(QStringLiteral("MenuSubTone"));
    ui_.subToneAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    ui_.subToneAction->setShortcutContext(Qt::WindowShortcut);
    addAction(ui_.subToneAction);
    ui_.cwAction = ui_.signallingMenu->addAction(tr("CW identification"));
    ui_.cwAction->setObjectName(QStringLiteral("MenuCw"));
    ui_.cwAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    ui_.cwAction->setShortcutContext(Qt::WindowShortcut);
    addAction(ui_.cwAction);
    ui_.signallingMenu->addSeparator();

    ui_.softEdgesMenu = ui_.signallingMenu->addMenu(tr("Soft edges"));
    ui_.softEdgesMenu->setObjectName(QStringLiteral("MenuSoftEdges"));
    // An action group is exclusive by default, so checking one entry unchecks the one before. The
    // menu is its parent and deletes it.
    ui_.softEdgesGroup = new QActionGroup(ui_.softEdgesMenu);
    // The upper bound is included: there is one entry for each whole millisecond from 0, shown as
    // "Off", to kMaxSoftEdgeMs.
    for (int ms = 0; ms <= kMaxSoftEdgeMs; ++ms) {
        QAction* action = ui_.softEdgesMenu->addAction(ms == 0 ? tr("Off", "soft edges") : tr("%1 ms").arg(ms));
        action->setObjectName(QStringLiteral("MenuSoftEdges%1").arg(ms));
        action->setCheckable(true);
        // The number travels with the action; the group's handler and showSoftEdges() read it back
        // from here, never from the translated text.
        action->setData(ms);
        ui_.softEdgesGroup->addAction(action);
    }
}

// The actions and the four panels must exist by now. Each action opens its panel, and closing any
// of the four returns to the Ctcss panel.
void MainWindow::connectSignalling() {
    connect(ui_.selcallAction, &QAction::triggered, this, [this] {
        showPanel(Panel::Selcall);
        // Focus comes after showPanel(), because a widget that is not visible cannot take the
        // keyboard at once.
        ui_.selcallPanel->digitsEdit()->setFocus();
    });
    connect(ui_.selcallPanel, &SelcallPanel::closeRequested, this, [this] { showPanel(Panel::Ctcss); });
    connect(ui_.dcsAction, &QAction::triggered, this, [this] {
        showPanel(Panel::Dcs);
        ui_.dcsPanel->codeCombo()->setFocus();
    });
    connect(ui_.dcsPanel, &DcsPanel::closeRequested, this, [this] { showPanel(Panel::Ctcss); });
    connect(ui_.subToneAction, &QAction::triggered, this, [this] {
        showPanel(Panel::SubTone);
        ui_.subTonePanel->subToneCombo()->setFocus();
    });
    connect(ui_.subTonePanel, &SubTonePanel::closeRequested, this, [this] { showPanel(Panel::Ctcss); });
    connect(ui_.cwAction, &QAction::triggered, this, [this] {
        showPanel(Panel::Cw);
        ui_.cwPanel->textEdit()->setFocus();
    });
    connect(ui_.cwPanel, &CwPanel::closeRequested, this, [this] { showPanel(Panel::Ctcss); });
    // The group's triggered signal comes from a user's choice and not from setChecked(), so
    // showSoftEdges() can move the mark without writing to the session again.
    connect(ui_.softEdgesGroup, &QActionGroup::triggered, this,
            [this](QAction* action) { session_.setSoftEdges(action->data().toInt()); });
    // No entry is checked when the menu is built; this sets the first mark from the session's
    // value.
    showSoftEdges();
}

// Only the matching entry is touched, and the group clears the old mark. If the session's value
// matches no entry, the mark stays where it was.
void MainWindow::showSoftEdges() {
    for (QAction* action : ui_.softEdgesGroup->actions())
        if (action->data().toInt() == session_.softEdges()) action->setChecked(true);
}

// Only the standard's name goes to the session. Like the other one-line setters here, this checks
// nothing itself and does not refresh a panel.
void MainWindow::setSelcallStandard(const SelcallStandard& standard) {
    session_.setSelcallStandard(QString::fromLatin1(standard.name));
}

void MainWindow::setSelcallCall(const QString& digits) { session_.setSelcallDigits(digits); }

void MainWindow::setDcsCode(int code, bool inverted) { session_.setDcsCode(code, inverted); }

void MainWindow::setSoftEdges(int ms) {
    // The menu is updated from what the session holds afterwards, not from `ms`. A click in the
    // menu needs no such refresh, since it has already checked its own entry.
    session_.setSoftEdges(ms);
    showSoftEdges();
}

// The sub-tone and the CW identification go to the session; the panels show what it then holds.
void MainWindow::setSubTone(const SubToneSetting& setting) { session_.setSubTone(setting); }

void MainWindow::setSubToneLevel(int db) { session_.setSubToneLevel(db); }

void MainWindow::setTurnOff(bool on) { session_.setTurnOff(on); }

void MainWindow::setCwText(const QString& text) { session_.setCwText(text); }

void MainWindow::setCwWpm(int wpm) { session_.setCwWpm(wpm); }

void MainWindow::setCwPitch(int hz) { session_.setCwPitch(hz); }

void MainWindow::setCwAuto(int minutes) { session_.setCwAutoMinutes(minutes); }
