// The main window's life (creation, activation, closing), its keyboard rules, the wiring of every control
// to its handler, and the handlers that only switch panels or close the window.
#include "app/MainForm.h"

#include "settings/AppVersion.h"
#include "app/Pictures.h"
#include "app/SpinEdit.h"
#include "timer/MMTimer.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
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

bool CanTakeFocus(const QWidget* widget) {
    return widget->isVisible() && widget->isEnabled();
}

// Ctrl+R, Ctrl+X and Ctrl+S are the window's own, also inside an edit box.
bool IsWindowShortcut(const QKeyEvent* event) {
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    if (mods != Qt::ControlModifier) return false;
    return event->key() == Qt::Key_R || event->key() == Qt::Key_X || event->key() == Qt::Key_S;
}

bool IsPlainKey(const QKeyEvent* event) {
    return (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}
} // namespace

TForm1::TForm1(const FormServices& services, QWidget* parent)
    : QMainWindow(parent), messages(services.messages), engine(services.device, *this),
      SettingsDir(QCoreApplication::applicationDirPath()) {
    // Sizeable, minimise but no maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowIcon(AppIcon());
    CreateControls();
    CreateTimers(services.timers);
    move(kDesignedLeft, kDesignedTop);
    resize(kDesignedWidth, height());
    ConnectHandlers();
    FormCreate();
    btnStart->setFocus();
}

TForm1::~TForm1() {
    FormDestroy();
}

void TForm1::FormCreate() {
    setWindowTitle(QStringLiteral("Pelmora V") + QString::fromLatin1(AppVersion) + QStringLiteral("[DX]"));
    FillCtcssButtons();
    LayoutCtcssGrid();
    FillPresetTables();
    tkbLeftLevel->setValue(6);
    tkbRightLevel->setValue(6);
    CreateDbScale();
    AllocateAudio();
    SetClientHeight(kClientHeight);
    UpdateLevels();
}

void TForm1::CreateTimers(TimerService& timers) {
    MMTimerDuree = new TMMTimer(this, timers);
    MMTimerDuree->setObjectName(QStringLiteral("MMTimerDuree"));
    MMTimerDuree->SetTimerMode(TIME_ONESHOT);
    MMTimerDuree->SetInterval(10);
    MMTimerDuree->SetOnTimer([this](TMMTimer*) { MMTimerDureeTimer(); });
    MMTimerSpacing = new TMMTimer(this, timers);
    MMTimerSpacing->setObjectName(QStringLiteral("MMTimerSpacing"));
    MMTimerSpacing->SetTimerMode(TIME_ONESHOT);
    MMTimerSpacing->SetInterval(100);
    MMTimerSpacing->SetOnTimer([this](TMMTimer*) { MMTimerSpacingTimer(); });
}

void TForm1::SetClientHeight(int height) {
    const QMenuBar* bar = menuBar();
    const int barHeight = bar->isNativeMenuBar() ? 0 : bar->heightForWidth(width());
    resize(width(), (barHeight > 0 ? barHeight : bar->sizeHint().height()) + height);
}

void TForm1::ConnectHandlers() {
    auto onClick = [this](QPushButton* button, auto handler) {
        connect(button, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    onClick(ButtonTone, &TForm1::ButtonToneClick);
    onClick(ButtonTone1750, &TForm1::ButtonTone1750Click);
    onClick(btnStart, &TForm1::btnStartClick);
    onClick(btnExit, &TForm1::btnExitClick);
    onClick(BitBtnCloseDTMF, &TForm1::BitBtnCloseDTMFClick);
    onClick(BitBtnStartSequence, &TForm1::MenuReplaylastDTMFClick);
    onClick(BitBtnStopSequence, &TForm1::BitBtnStopSequenceClick);
    // A keypad button leaves the typing in the recorder, where the key is recorded.
    for (int k = 1; k <= 16; ++k)
        connect(KeypadButtons[k], &QPushButton::clicked, this, [this, k] {
            EditDTMF->setFocus();
            KeypadClick(k);
        });
    for (int n = 1; n <= 50; ++n) {
        auto* button = GroupBoxCTCSS->findChild<QPushButton*>(CtcssButtonName(n));
        connect(button, &QPushButton::clicked, this, [this, n] { CtcssClick(n); });
    }
    for (int n = 1; n <= 10; ++n) {
        auto* check = GroupBoxDTMF->findChild<QCheckBox*>(PresetCheckName(n));
        connect(check, &QCheckBox::toggled, this, [this, n] { CheckBoxDTMFClick(n); });
        auto* edit = GroupBoxDTMF->findChild<QLineEdit*>(PresetEditName(n));
        connect(edit, &QLineEdit::textChanged, this, [this, n] { EditDTMFChange(n); });
    }

    // Changes made from code raise the handlers as the user's do.
    connect(edtF1, &QLineEdit::textChanged, this, [this] { edtF1Change(); });
    connect(tkbLeftLevel, &QSlider::valueChanged, this, [this] { tkbLeftLevelChange(); });
    connect(tkbRightLevel, &QSlider::valueChanged, this, [this] { tkbRightLevelChange(); });
    connect(chkLeft, &QCheckBox::toggled, this, [this] { chkLeftClick(); });
    connect(chkRight, &QCheckBox::toggled, this, [this] { chkLeftClick(); });
    connect(SpinEditCorrection, &QLineEdit::textChanged, this, [this] { SpinEditCorrectionChange(); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    // At the end of the desktop session the settings are saved, whether or not the window then closes.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager&) { SessionEnding(); });

    connect(Exit1, &QAction::triggered, this, [this] { Exit1Click(); });
    connect(MenuReplaylastDTMF, &QAction::triggered, this, [this] { MenuReplaylastDTMFClick(); });
    connect(MenuClearLastSequence, &QAction::triggered, this, [this] { MenuClearLastSequenceClick(); });
    connect(MenuPresetDTMF, &QAction::triggered, this, [this] { MenuPresetDTMFClick(); });
    connect(menuhelpen, &QAction::triggered, this, [this] { menuhelpenClick(); });
    connect(menuhelpfr, &QAction::triggered, this, [this] { menuhelpfrClick(); });

    // The recorder: keys typed into it, and how much the user may put into it.
    EditDTMF->installEventFilter(this);
    connect(EditDTMF, &QLineEdit::textEdited, this, &TForm1::LimitRecorderInput);
    connect(EditDTMF, &QLineEdit::textChanged, this,
            [this](const QString& text) { recorder_text_before_edit_ = text; });
    recorder_text_before_edit_ = EditDTMF->text();

    // Mouse buttons on the two sequence buttons.
    BitBtnStartSequence->installEventFilter(this);
    BitBtnStopSequence->installEventFilter(this);

    // Every edit box lets the window's shortcuts through.
    for (QLineEdit* edit : ClientContent->findChildren<QLineEdit*>())
        edit->installEventFilter(this);
    MemoFile->installEventFilter(this);
}

bool TForm1::event(QEvent* event) {
    const bool result = QMainWindow::event(event);
    if (event->type() == QEvent::WindowActivate) FormActivate();
    // Without a window manager, or when one keeps a new window from taking the focus, the window may
    // never be activated: the settings are then applied shortly after it is first shown.
    if (event->type() == QEvent::Show && !SettingsApplied)
        QTimer::singleShot(kActivationFallbackMs, this, [this] { FormActivate(); });
    return result;
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Left unaccepted, the key goes to the window's shortcut instead of the edit (no cut on Ctrl+X).
        if (IsWindowShortcut(static_cast<QKeyEvent*>(event))) {
            event->ignore();
            return true;
        }
        break;
    case QEvent::KeyPress:
        if (watched == EditDTMF) return HandleRecorderKey(static_cast<QKeyEvent*>(event));
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: // the second press of a double click
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const bool down = event->type() != QEvent::MouseButtonRelease;
        const QPoint pos = mouse->position().toPoint();
        if (watched == BitBtnStartSequence && down && BitBtnStartSequence->isEnabled())
            BitBtnStartSequenceMouseDown(mouse->button(), mouse->modifiers(), pos);
        else if (watched == BitBtnStopSequence && BitBtnStopSequence->isEnabled()) {
            if (down)
                BitBtnStopSequenceMouseDown(mouse->button(), mouse->modifiers(), pos);
            else
                BitBtnStopSequenceMouseUp(mouse->button(), mouse->modifiers(), pos);
        }
        break;
    }
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TForm1::HandleRecorderKey(QKeyEvent* event) {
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
    EditDTMFKeyPress(key);
    return true; // nothing typed is ever inserted
}

void TForm1::LimitRecorderInput(const QString& edited) {
    // A paste or drop may fill the recorder up to its limit; a longer text, put there by the program,
    // still takes edits that do not make it longer.
    const qsizetype allowed = std::max<qsizetype>(kRecorderMaxLength, recorder_text_before_edit_.size());
    if (edited.size() <= allowed) return;
    const qsizetype excess = edited.size() - allowed;
    const int end = EditDTMF->cursorPosition();
    QString kept = edited;
    kept.remove(end - excess, excess);
    EditDTMF->setText(kept);
    EditDTMF->setCursorPosition(static_cast<int>(end - excess));
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && IsPlainKey(event)) {
        // Enter presses the focused button, else the default button that can take the focus.
        if (auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
            focused && focused->window() == this) {
            focused->click();
        } else if (CanTakeFocus(btnStart)) {
            btnStartClick();
        } else if (CanTakeFocus(BitBtnStartSequence)) {
            MenuReplaylastDTMFClick();
        }
        event->accept();
        return;
    }
    if (key == Qt::Key_Escape && IsPlainKey(event) && CanTakeFocus(BitBtnCloseDTMF)) {
        BitBtnCloseDTMFClick();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Qt itself refuses a second close while this one runs (a click or a signal during the wait for
    // the device).
    close_started_ = true;
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose) {
        close_started_ = false;
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

// ---- Handlers that switch panels, close the window or open help --------------------------------

void TForm1::btnExitClick() {
    close();
}

void TForm1::Exit1Click() {
    close();
}

// The help documents lie in the current directory, which start-up makes the program's own.
void TForm1::menuhelpenClick() {
    QDesktopServices::openUrl(
        QUrl::fromLocalFile(QDir::current().absoluteFilePath(QStringLiteral("Pelmora_help.htm"))));
}

void TForm1::menuhelpfrClick() {
    QDesktopServices::openUrl(
        QUrl::fromLocalFile(QDir::current().absoluteFilePath(QStringLiteral("Pelmora_aide.htm"))));
}
