// The designed window: every control at its fixed pixel place and size, with its text, font, colour and tab
// order. Nothing here is connected to a handler (SessionWiring.cpp does that) and nothing here is computed
// from the tone catalogue (NumberedControls.cpp does that when the window is created).
#include "app/MainWindow.h"

#include "app/Pictures.h"
#include "app/SpinEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStyle>

#include <limits>
#include <vector>

namespace {

const QColor kSkyBlue(166, 202, 240);
const QColor kBlack(0, 0, 0);
const QColor kGreen(0, 128, 0);

// Arial and MS Sans Serif map to Liberation Sans, Arial Narrow to Liberation Sans Narrow; sizes in pixels.
QFont pixelFont(const char* family, int pixels, bool bold, bool italic = false) {
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}
QFont arialFont(int pixels, bool bold, bool italic = false) {
    return pixelFont("Liberation Sans", pixels, bold, italic);
}
QFont arialNarrowFont(int pixels, bool bold) {
    return pixelFont("Liberation Sans Narrow", pixels, bold);
}
QFont sansSerifFont(int pixels, bool bold) {
    return pixelFont("Liberation Sans", pixels, bold);
}

QColor buttonFace() {
    return QApplication::palette().color(QPalette::Button);
}

void setColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

// A control's background colour, as the classic "Color" property: it fills the whole control.
void fillWith(QWidget* widget, const QColor& colour) {
    widget->setAutoFillBackground(true);
    setColour(widget, QPalette::Window, colour);
}

template <class W> W* place(W* widget, const char* name, int left, int top, int width, int height) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, QRect bounds,
                  Qt::Alignment alignment = Qt::AlignLeft) {
    auto* label =
        place(new QLabel(text, parent), name, bounds.x(), bounds.y(), bounds.width(), bounds.height());
    label->setAlignment(alignment | Qt::AlignTop);
    return label;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, QRect bounds) {
    auto* button =
        place(new QPushButton(text, parent), name, bounds.x(), bounds.y(), bounds.width(), bounds.height());
    button->setAutoDefault(false); // Enter is the window's business
    return button;
}

// A panel: a frame with a raised or lowered bevel of the given width.
QFrame* makePanel(QWidget* parent, const char* name, QRect bounds, QFrame::Shadow bevel, int bevelWidth) {
    auto* panel = place(new QFrame(parent), name, bounds.x(), bounds.y(), bounds.width(), bounds.height());
    panel->setFrameStyle(QFrame::Panel | bevel);
    panel->setLineWidth(bevelWidth);
    return panel;
}

QLineEdit* makeEdit(QWidget* parent, const char* name, QRect bounds) {
    auto* edit = place(new QLineEdit(parent), name, bounds.x(), bounds.y(), bounds.width(), bounds.height());
    edit->setMaxLength(std::numeric_limits<int>::max()); // no length limit
    return edit;
}

SpinEdit* makeSpinEdit(QWidget* parent, const char* name, QRect bounds, int minValue, int maxValue, int step,
                       int value, const QString& accessibleName) {
    auto* spin = place(new SpinEdit(parent), name, bounds.x(), bounds.y(), bounds.width(), bounds.height());
    spin->setMinValue(minValue);
    spin->setMaxValue(maxValue);
    spin->setIncrement(step);
    spin->setValue(value);
    spin->setAccessibleName(accessibleName);
    return spin;
}

QSlider* makeLevelBar(QWidget* parent, const char* name, int left, QSlider::TickPosition ticks,
                      const QString& accessibleName) {
    auto* bar = place(new QSlider(Qt::Vertical, parent), name, left, 16, 33, 161);
    bar->setRange(0, 26);
    bar->setSingleStep(1);
    bar->setPageStep(3);
    bar->setTickInterval(5);
    bar->setTickPosition(ticks);
    // Position 0 (no attenuation) at the top; Up and Page Up move the thumb up.
    bar->setInvertedAppearance(true);
    bar->setInvertedControls(true);
    bar->setValue(6);
    // Opaque, so that the scale numbers behind it show only in the gap between the bars.
    bar->setAutoFillBackground(true);
    bar->setAccessibleName(accessibleName);
    return bar;
}

} // namespace

void MainWindow::createControls() {
    setFont(arialFont(13, true));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, buttonFace());
    for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(role, kBlack);
    setPalette(palette);

    createMenu();

    clientArea = new QScrollArea(this);
    clientArea->setObjectName(QStringLiteral("ClientArea"));
    clientArea->setFrameShape(QFrame::NoFrame);
    clientArea->setFocusPolicy(Qt::NoFocus);
    clientArea->setWidgetResizable(true);
    clientArea->setBackgroundRole(QPalette::Window);
    clientContent = new QWidget;
    clientContent->setObjectName(QStringLiteral("ClientContent"));

    tonePanel = makePanel(clientContent, "Panel1", {12, 8, 632, 252}, QFrame::Raised, 1);
    playbackPanel = makePanel(clientContent, "Panel2", {12, 266, 632, 41}, QFrame::Raised, 1);
    createTonePanel();
    createPlaybackPanel();

    // The scroll range reaches the farthest control; scroll bars show while the window is smaller.
    const QRect extent = clientContent->childrenRect();
    clientContent->setMinimumSize(extent.right() + 1, extent.bottom() + 1);
    clientArea->setWidget(clientContent);
    setCentralWidget(clientArea);

    arrangeTabOrder();
}

void MainWindow::createMenu() {
    mainMenu = menuBar();
    mainMenu->setObjectName(QStringLiteral("MainMenu1"));
    // Menus keep the desktop's menu font: every attribute set, so nothing is taken from the window's.
    QFont menuFont = QApplication::font();
    menuFont.setResolveMask(QFont::AllPropertiesResolved);
    mainMenu->setFont(menuFont);

    auto item = [this](QMenu* menu, const char* name, const QString& text, const QKeySequence& key = {}) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            action->setShortcut(key);
            action->setShortcutContext(Qt::WindowShortcut);
            addAction(action); // live whether or not the menu was ever opened
        }
        return action;
    };

    fileMenu = mainMenu->addMenu(QStringLiteral("&File"));
    fileMenu->setObjectName(QStringLiteral("File1"));
    exitAction = item(fileMenu, "Exit1", QStringLiteral("E&xit"));

    sequenceMenu = mainMenu->addMenu(QStringLiteral("DTMF Sequence"));
    sequenceMenu->setObjectName(QStringLiteral("MenuDTMFSequence"));
    replaySequenceAction = item(sequenceMenu, "MenuReplaylastDTMF",
                              QStringLiteral("Replay the last sequence"), QKeySequence(Qt::CTRL | Qt::Key_R));
    clearSequenceAction = item(sequenceMenu, "MenuClearLastSequence",
                                 QStringLiteral("Clear last sequence"), QKeySequence(Qt::CTRL | Qt::Key_X));
    showPresetsAction = item(sequenceMenu, "MenuPresetDTMF", QStringLiteral("Play a preset DTMFsequence"),
                          QKeySequence(Qt::CTRL | Qt::Key_S));

    helpMenu = mainMenu->addMenu(QStringLiteral("?"));
    helpMenu->setObjectName(QStringLiteral("menuhelp"));
    helpMenu->menuAction()->setObjectName(QStringLiteral("menuhelpAction"));
    englishHelpAction = item(helpMenu, "menuhelpen", QStringLiteral("Help in english"));
    frenchHelpAction = item(helpMenu, "menuhelpfr", QStringLiteral("Aide en français"));
}

void MainWindow::createTonePanel() {
    QWidget* p = tonePanel;
    freeToneEdit = makeEdit(p, "edtF1", {24, 16, 49, 24});
    freeToneEdit->setText(QStringLiteral("1000"));
    freeToneEdit->setAccessibleName(QStringLiteral("Free tone frequency (Hz)"));
    hertzLabel = makeLabel(p, "Label2", QStringLiteral(" Hz"), {72, 20, 20, 16});
    freeToneButton = makeButton(p, "ButtonTone", QStringLiteral("TONE"), {96, 14, 49, 25});
    freeToneButton->setFont(sansSerifFont(11, true));
    freeToneSeparator = makePanel(p, "Panel3", {8, 44, 153, 2}, QFrame::Sunken, 1);
    dtmfLabel = makeLabel(p, "Label1", QStringLiteral("DTMF"), {72, 50, 36, 16});

    keypadPanel = makePanel(p, "PanelClavier", {8, 68, 153, 153}, QFrame::Raised, 3);
    fillWith(keypadPanel, kSkyBlue);
    createKeypad();

    recorderEdit = makeEdit(p, "EditDTMF", {10, 222, 153, 20});
    setColour(recorderEdit, QPalette::Base, kSkyBlue);
    recorderEdit->setAccessibleName(QStringLiteral("DTMF recorder"));
    // Typed characters become key presses, never text; composed characters must come as key events too.
    recorderEdit->setAttribute(Qt::WA_InputMethodEnabled, false);

    levelGroup = place(new QGroupBox(p), "GroupBoxVolume", 168, 8, 97, 225);
    fillWith(levelGroup, QApplication::palette().color(QPalette::ToolTipBase));
    createVolumeGroup();

    repeaterToneLabel = makeLabel(p, "Label4", QStringLiteral("Repeater Tone"), {288, 16, 93, 16});
    burstButton = makeButton(p, "ButtonTone1750", QStringLiteral("1750 Hz"), {296, 32, 75, 25});
    toneLengthLabel = makeLabel(p, "LabelDuree", QStringLiteral("Tone length (ms)"), {404, 16, 105, 16});
    toneLengthEdit =
        makeSpinEdit(p, "SpinEditDuree", {424, 32, 57, 26}, 0, 2000, 100, 500, toneLengthLabel->text());
    continuousToneHint = makeLabel(p, "Label5", QStringLiteral("Continuous tone if 0"), {404, 58, 98, 14});
    continuousToneHint->setFont(arialFont(11, false, true));
    spacingLabel = makeLabel(p, "LabelSpace", QStringLiteral("Spacing (ms)"), {532, 16, 82, 16});
    spacingEdit =
        makeSpinEdit(p, "SpinEditSpacing", {544, 32, 57, 26}, 0, 2000, 100, 0, spacingLabel->text());

    ctcssPanel = place(new QGroupBox(QStringLiteral("CTCSS"), p), "GroupBoxCTCSS", 272, 71, 345, 169);
    fillWith(ctcssPanel, kSkyBlue);
    ctcssPanel->setFont(arialNarrowFont(13, true));
    createCtcssGroup();

    presetPanel =
        place(new QGroupBox(QStringLiteral("Preset DTMF sequences"), p), "GroupBoxDTMF", 272, 72, 345, 169);
    fillWith(presetPanel, kSkyBlue);
    createPresetGroup();
}

void MainWindow::createVolumeGroup() {
    QWidget* g = levelGroup;
    leftLevelSlider =
        makeLevelBar(g, "tkbLeftLevel", 8, QSlider::TicksLeft, QStringLiteral("Left level (dB attenuation)"));
    rightLevelSlider = makeLevelBar(g, "tkbRightLevel", 56, QSlider::TicksRight,
                                 QStringLiteral("Right level (dB attenuation)"));

    decibelLabel = makeLabel(g, "Label3", QStringLiteral(" dB "), {2, 176, 93, 25}, Qt::AlignHCenter);
    decibelLabel->setFont(sansSerifFont(11, false));
    setColour(decibelLabel, QPalette::WindowText, kGreen);
    leftLevelLabel = makeLabel(g, "lblLeftLevel", QStringLiteral("-20"), {15, 176, 18, 16}, Qt::AlignRight);
    fillWith(leftLevelLabel, buttonFace());
    rightLevelLabel = makeLabel(g, "lblRightLevel", QStringLiteral("-20"), {64, 176, 18, 16});
    fillWith(rightLevelLabel, buttonFace());

    leftChannelCheck = place(new QCheckBox(QStringLiteral("L"), g), "chkLeft", 8, 200, 25, 17);
    leftChannelCheck->setLayoutDirection(Qt::RightToLeft); // caption left of the box
    // The classic narrow gap between box and caption, so that the letter fits the designed width.
    leftChannelCheck->setStyleSheet(QStringLiteral("QCheckBox { spacing: 2px; }"));
    leftChannelCheck->setChecked(true);
    rightChannelCheck = place(new QCheckBox(QStringLiteral("R"), g), "chkRight", 56, 200, 27, 17);
    rightChannelCheck->setStyleSheet(leftChannelCheck->styleSheet());
    rightChannelCheck->setChecked(true);
}

void MainWindow::createKeypad() {
    struct Key {
        QPushButton* MainWindow::*member;
        const char* name;
        const char* caption;
    };
    // Row by row, left to right: the order of the DTMF key indices 1..16 and of the tab stops.
    static const Key keys[16] = {
        {&MainWindow::key1Button, "Button1", "1"}, {&MainWindow::key2Button, "Button2", "2"},
        {&MainWindow::key3Button, "Button3", "3"}, {&MainWindow::keyAButton, "ButtonA", "A"},
        {&MainWindow::key4Button, "Button4", "4"}, {&MainWindow::key5Button, "Button5", "5"},
        {&MainWindow::key6Button, "Button6", "6"}, {&MainWindow::keyBButton, "ButtonB", "B"},
        {&MainWindow::key7Button, "Button7", "7"}, {&MainWindow::key8Button, "Button8", "8"},
        {&MainWindow::key9Button, "Button9", "9"}, {&MainWindow::keyCButton, "ButtonC", "C"},
        {&MainWindow::keyStarButton, "ButtonE", "*"}, {&MainWindow::key0Button, "Button0", "0"},
        {&MainWindow::keyHashButton, "ButtonF", "#"}, {&MainWindow::keyDButton, "ButtonD", "D"},
    };
    for (int i = 0; i < 16; ++i) {
        const QRect bounds(16 + 32 * (i % 4), 16 + 32 * (i / 4), 25, 25);
        QPushButton* button =
            makeButton(keypadPanel, keys[i].name, QString::fromLatin1(keys[i].caption), bounds);
        this->*keys[i].member = button;
        keypadButtons[i + 1] = button;
    }
}

void MainWindow::createCtcssGroup() {
    // Captions, sizes and places come from the catalogue when the window is created.
    for (int n = 1; n <= 50; ++n) {
        auto* button = new QPushButton(ctcssPanel);
        button->setObjectName(ctcssButtonName(n));
        button->setAutoDefault(false);
        button->setGeometry(8, 16, 33, 25);
    }
}

void MainWindow::createPresetGroup() {
    QWidget* g = presetPanel;
    closePresetsButton = makeButton(g, "BitBtnCloseDTMF", QStringLiteral(" "), {320, 8, 25, 25});
    closePresetsButton->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    closePresetsButton->setAccessibleName(QStringLiteral("Close presets"));

    struct Row {
        QRect check;
        QRect edit;
    };
    static const Row rows[10] = {
        {{8, 24, 20, 20}, {32, 24, 97, 24}},    {{6, 46, 20, 20}, {32, 48, 97, 24}},
        {{8, 72, 20, 20}, {32, 72, 97, 24}},    {{8, 96, 20, 20}, {32, 96, 97, 24}},
        {{8, 120, 20, 20}, {32, 120, 97, 24}},  {{176, 24, 20, 20}, {200, 24, 97, 24}},
        {{176, 48, 20, 20}, {200, 48, 97, 24}}, {{176, 72, 20, 20}, {200, 72, 97, 24}},
        {{176, 96, 17, 17}, {200, 96, 97, 24}}, {{176, 120, 20, 20}, {200, 120, 97, 24}},
    };
    for (int n = 1; n <= 10; ++n) {
        const Row& row = rows[n - 1];
        auto* check = new QCheckBox(g);
        check->setObjectName(presetCheckName(n));
        check->setGeometry(row.check);
        check->setAccessibleName(QStringLiteral("Preset %1").arg(n));
        QLineEdit* edit = makeEdit(g, "", row.edit);
        edit->setObjectName(presetEditName(n));
        edit->setAccessibleName(QStringLiteral("Preset %1 keys").arg(n));
    }

    presetDivider = makePanel(g, "Panel4", {152, 24, 4, 118}, QFrame::Raised, 1);
    fillWith(presetDivider, buttonFace());
    presetHint = makeLabel(g, "Label6", QStringLiteral("Select a sequence and click button  [Sequence ]"),
                       {16, 144, 284, 16});
    presetHint->setFont(arialFont(13, false, true));
}

void MainWindow::createPlaybackPanel() {
    QWidget* p = playbackPanel;
    correctionEdit = makeSpinEdit(p, "SpinEditCorrection", {16, 8, 49, 26}, -50, 50, 1, 0,
                                      QStringLiteral("Corrective Factor"));
    correctionLabel = makeLabel(p, "LabelCorrection", QStringLiteral("Corrective Factor"), {72, 12, 109, 16});
    startButton = makeButton(p, "btnStart", QStringLiteral("&Start"), {192, 8, 65, 25});
    startButton->setFont(sansSerifFont(11, true));

    ledOffImage = place(new QLabel(p), "ImageLedOFF", 272, 12, 17, 17);
    ledOffImage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ledOffImage->setPixmap(ledPicture(false));
    ledOffImage->setAccessibleName(QStringLiteral("Tone off"));
    ledOnImage = place(new QLabel(p), "ImageLEDON", 272, 12, 17, 17);
    ledOnImage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ledOnImage->setPixmap(ledPicture(true));
    ledOnImage->setAccessibleName(QStringLiteral("Tone on"));
    ledOnImage->hide();

    playSequenceButton = makeButton(p, "BitBtnStartSequence", QStringLiteral("Sequence"), {304, 8, 105, 25});
    playSequenceButton->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    playSequenceButton->setToolTip(QStringLiteral("Right-Click to open sequence choice."));
    stopSequenceButton = makeButton(p, "BitBtnStopSequence", QStringLiteral("Sequence"), {305, 8, 105, 25});
    stopSequenceButton->setIcon(abortIcon(style()));
    stopSequenceButton->setEnabled(false);
    stopSequenceButton->hide();

    settingsLineList = place(new QPlainTextEdit(p), "MemoFile", 520, -16, 33, 49);
    settingsLineList->setLineWrapMode(QPlainTextEdit::NoWrap);
    settingsLineList->setAccessibleName(QStringLiteral("Settings lines"));
    settingsLineList->hide();

    exitButton = makeButton(p, "btnExit", QStringLiteral("E&xit"), {552, 8, 65, 25});
    exitButton->setFont(sansSerifFont(11, true));
}

void MainWindow::arrangeTabOrder() {
    // Depth first, each container's children in their own tab order, as the designed window tabs.
    std::vector<QWidget*> order = {freeToneEdit,         freeToneButton,      burstButton,
                                   toneLengthEdit, spacingEdit, leftLevelSlider,
                                   rightLevelSlider, leftChannelCheck,         rightChannelCheck};
    for (int k = 1; k <= 16; ++k)
        order.push_back(keypadButtons[k]);
    order.push_back(recorderEdit);
    for (int n = 1; n <= 50; ++n)
        order.push_back(ctcssPanel->findChild<QWidget*>(ctcssButtonName(n)));
    order.push_back(closePresetsButton);
    for (int n = 1; n <= 10; ++n) {
        order.push_back(presetPanel->findChild<QWidget*>(presetCheckName(n)));
        order.push_back(presetPanel->findChild<QWidget*>(presetEditName(n)));
    }
    for (QWidget* w : {static_cast<QWidget*>(correctionEdit), static_cast<QWidget*>(startButton),
                       static_cast<QWidget*>(playSequenceButton), static_cast<QWidget*>(exitButton),
                       static_cast<QWidget*>(settingsLineList), static_cast<QWidget*>(stopSequenceButton)})
        order.push_back(w);
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}
