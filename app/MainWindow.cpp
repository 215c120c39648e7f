// The main window's life (creation, activation, closing), its keyboard rules, the wiring of every control
// to its handler, and the handlers that only switch panels or close the window.
#include "app/MainWindow.h"
#include "app/CwPanel.h"
#include "app/DcsPanel.h"
#include "app/SelcallPanel.h"
#include "app/SubTonePanel.h"

#include "settings/AppVersion.h"
#include "app/AboutText.h"
#include "app/ButtonGrid.h"
#include "app/LiveViewWindow.h"
#include "session/UserMessages.h"
#include "app/Pictures.h"
#include "app/SpinEdit.h"
#include "session/ToneSession.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSessionManager>
#include <QSlider>
#include <QTimer>
#include <QUrl>

namespace {
constexpr int kDesignedLeft = 197;
constexpr int kDesignedTop = 122;
constexpr int kDesignedWidth = 668;

bool canTakeFocus(const QWidget* widget) {
    return widget->isVisible() && widget->isEnabled();
}

// Ctrl+R, Ctrl+X and Ctrl+S are the window's own, also inside an edit box.
bool isWindowShortcut(const QKeyEvent* event) {
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    if (mods != Qt::ControlModifier) return false;
    return event->key() == Qt::Key_R || event->key() == Qt::Key_X || event->key() == Qt::Key_S;
}

bool isPlainKey(const QKeyEvent* event) {
    return (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}
} // namespace

MainWindow::MainWindow(const WindowServices& services, QWidget* parent)
    : QMainWindow(parent), settingsDir(QCoreApplication::applicationDirPath()),
      helpDirs{QCoreApplication::applicationDirPath()}, session_(services.session),
      messages_(services.messages), soundCards_(services.soundCards) {
    // Sizeable, minimise but no maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowIcon(appIcon());
    createControls();
    move(kDesignedLeft, kDesignedTop);
    resize(kDesignedWidth, height());
    connectHandlers();
    prepareWindow();
    ui_.startButton->setFocus();
}

MainWindow::~MainWindow() = default;

void MainWindow::prepareWindow() {
    setWindowTitle(tr("Pelmora V%1[DX]").arg(QString::fromLatin1(kAppVersion)));
    fillCtcssButtons();
    layoutCtcssGrid();
    fillPresetTables();
    createDbScale();
    setClientHeight(kClientHeight);
    showSession();
}

void MainWindow::setClientHeight(int height) {
    const QMenuBar* bar = menuBar();
    const int barHeight = bar->isNativeMenuBar() ? 0 : bar->heightForWidth(width());
    resize(width(), (barHeight > 0 ? barHeight : bar->sizeHint().height()) + height);
}

bool MainWindow::event(QEvent* event) {
    const bool result = QMainWindow::event(event);
    if (event->type() == QEvent::WindowActivate) applySettingsOnce();
    // Without a window manager, or when one keeps a new window from taking the focus, the window may
    // never be activated: the settings are then applied shortly after it is first shown.
    if (event->type() == QEvent::Show && !settingsApplied)
        QTimer::singleShot(kActivationFallbackMs, this, [this] { applySettingsOnce(); });
    return result;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Left unaccepted, the key goes to the window's shortcut instead of the edit (no cut on Ctrl+X).
        if (isWindowShortcut(static_cast<QKeyEvent*>(event))) {
            event->ignore();
            return true;
        }
        break;
    case QEvent::KeyPress:
        if (watched == ui_.recorderEdit) return handleRecorderKey(static_cast<QKeyEvent*>(event));
        break;
    case QEvent::InputMethod:
        // Text an input method commits is typed text too: its key characters play, nothing is inserted.
        if (watched == ui_.recorderEdit) {
            for (const QChar c : static_cast<QInputMethodEvent*>(event)->commitString()) {
                QChar key = c;
                recorderKeyTyped(key);
            }
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: // the second press of a double click
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const bool down = event->type() != QEvent::MouseButtonRelease;
        const QPoint pos = mouse->position().toPoint();
        if (watched == ui_.playSequenceButton && down && ui_.playSequenceButton->isEnabled())
            playSequencePressed(mouse->button(), mouse->modifiers(), pos);
        else if (watched == ui_.stopSequenceButton && ui_.stopSequenceButton->isEnabled()) {
            if (down)
                stopSequencePressed(mouse->button(), mouse->modifiers(), pos);
            else
                stopSequenceReleased(mouse->button(), mouse->modifiers(), pos);
        }
        break;
    }
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::handleRecorderKey(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return false; // the window's default and cancel buttons; Delete edits as usual; Tab moves on
    default:
        break;
    }
    const QString text = event->text();
    if (text.isEmpty()) return false; // caret movement, selection
    // With Ctrl, Alt or Meta held the key is a shortcut, not a typed key: the window's own shortcuts and
    // mnemonics have taken theirs before the key press comes here; any other plays and inserts nothing.
    // Shift and the keypad type as usual.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return true;
    QChar key = text.front();
    recorderKeyTyped(key);
    return true; // nothing typed is ever inserted
}

void MainWindow::limitRecorderInput(const QString& edited) {
    // A paste or drop may fill the recorder up to its limit; a longer text, put there by the program,
    // still takes edits that do not make it longer.
    const qsizetype allowed = std::max<qsizetype>(kRecorderMaxLength, recorderTextBeforeEdit_.size());
    if (edited.size() <= allowed) return;
    const qsizetype excess = edited.size() - allowed;
    const int end = ui_.recorderEdit->cursorPosition();
    QString kept = edited;
    kept.remove(end - excess, excess);
    ui_.recorderEdit->setText(kept);
    ui_.recorderEdit->setCursorPosition(static_cast<int>(end - excess));
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && isPlainKey(event)) {
        // Enter presses the focused button, else the default button that can take the focus.
        if (auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
            focused && focused->window() == this) {
            focused->click();
        } else if (QApplication::focusWidget() == ui_.selcallPanel->digitsEdit() ||
                   QApplication::focusWidget() == ui_.cwPanel->textEdit()) {
            // The call's and the identification's edits send it themselves (returnPressed); Enter does nothing more.
        } else if (canTakeFocus(ui_.startButton)) {
            toggle();
        } else if (canTakeFocus(ui_.playSequenceButton)) {
            playSequence();
        }
        event->accept();
        return;
    }
    if (key == Qt::Key_Escape && isPlainKey(event) &&
        (canTakeFocus(ui_.closePresetsButton) || canTakeFocus(ui_.selcallPanel->closeButton()) ||
         canTakeFocus(ui_.dcsPanel->closeButton()) || canTakeFocus(ui_.subTonePanel->closeButton()) ||
         canTakeFocus(ui_.cwPanel->closeButton()))) {
        hidePresets();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The desktop switched between a light and a dark palette: the panels follow.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) applyColours();
}

bool MainWindow::focusNextPrevChild(bool next) {
    QWidget* from = QApplication::focusWidget();
    if (!from || from->window() != this) return QMainWindow::focusNextPrevChild(next);
    const ButtonGrid* grids[] = {ui_.keypadGrid, ui_.ctcssGrid, ui_.presetGrid};
    auto gridOf = [&](const QWidget* w) -> const ButtonGrid* {
        for (const ButtonGrid* grid : grids)
            if (grid && grid->contains(w)) return grid;
        return nullptr;
    };
    const ButtonGrid* fromGrid = gridOf(from);
    QWidget* w = from;
    // The focus chain, as Qt walks it, with each group of buttons one stop: never within the group Tab
    // leaves, and into a group at the control it left off at.
    for (;;) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w == from) return true;
        if (w->window() != this || !(w->focusPolicy() & Qt::TabFocus) || !w->isVisible() || !w->isEnabled())
            continue;
        // A group's controls are passed over but for the one it is entered at.
        const ButtonGrid* grid = gridOf(w);
        if (grid && (grid == fromGrid || grid->entry(next) != w)) continue;
        w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Qt itself refuses a second close while this one runs (a click or a signal during the wait for
    // the device).
    closeStarted_ = true;
    bool canClose = true;
    prepareToClose(canClose);
    if (!canClose) {
        closeStarted_ = false;
        event->ignore();
        return;
    }
    saveOnClose();
    event->accept();
}

// ---- Handlers that switch panels, close the window or open help --------------------------------

void MainWindow::exitClicked() {
    close();
}

void MainWindow::exitChosen() {
    close();
}

// A help page opens from the first of the help folders that has it (beside the program, then an installed
// copy's data folder); from the first folder when none has it, so the desktop says what is missing.
// A help page opens from the first of the help folders that has it (beside the program, then an installed
// copy's data folder). When none has it, or the desktop has nothing to open it with, a message says so
// with the file's path.
void MainWindow::openHelp(const QString& page) {
    QString path = helpDirs.isEmpty() ? page : QDir(helpDirs.front()).absoluteFilePath(page);
    bool found = false;
    for (const QString& dir : helpDirs) {
        if (QFileInfo(QDir(dir).absoluteFilePath(page)).isFile()) {
            path = QDir(dir).absoluteFilePath(page);
            found = true;
            break;
        }
    }
    path = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (!found) {
        messages_.error(tr("The help page cannot be opened: %1 does not exist.").arg(path));
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        messages_.error(tr("The help page cannot be opened: the desktop has no program to show %1.\n"
                           "Open the file with a web browser.")
                            .arg(path));
}

void MainWindow::showAbout() {
    QMessageBox box(QMessageBox::NoIcon, tr("About Pelmora"), aboutText(), QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("aboutBox"));
    box.setTextFormat(Qt::RichText);
    box.setIconPixmap(windowIcon().pixmap(64, 64));
    box.exec();
}

void MainWindow::openEnglishHelp() { openHelp(QStringLiteral("Pelmora_help.htm")); }

void MainWindow::openFrenchHelp() { openHelp(QStringLiteral("Pelmora_aide.htm")); }
