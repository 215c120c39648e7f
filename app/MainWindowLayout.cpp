// The designed window: every control at its fixed pixel place and size, with its text, font, colour and tab
// order. Nothing here is connected to a handler (SessionWiring.cpp does that) and nothing here is computed
// from the tone catalogue (NumberedControls.cpp does that when the window is created).
#include "app/MainWindow.h"
#include "app/CwPanel.h"
#include "app/DcsPanel.h"
#include "app/SelcallPanel.h"
#include "app/SubTonePanel.h"

#include "app/Accessibility.h"
#include "app/ButtonGrid.h"
#include "app/Colours.h"
#include "app/Pictures.h"
#include "app/SpinEdit.h"

#include <QActionGroup>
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

// Arial and MS Sans Serif map to Liberation Sans, Arial Narrow to Liberation Sans Narrow; sizes in pixels.
QFont pixelFont(const char* family, int pixels, bool bold, bool italic = false) {
    QFont font(QString::fromLatin1(family));
    // A pixel size keeps the text in step with the fixed-pixel boxes. A point size would scale
    // with the screen's DPI and could outgrow them.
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

// Changes one role in a copy of the widget's palette and sets the copy back, so the other roles
// stay as they are, including one set by an earlier call.
void setColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

// A control's background colour, as the classic "Color" property: it fills the whole control, and the
// text drawn on it takes a colour that reads on it.
void fillWith(QWidget* widget, const QColor& colour, const QColor& text) {
    // A plain child widget paints no background of its own and lets its parent show through, so
    // without this flag the Window colour set below would not be seen.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::WindowText, text);
    widget->setPalette(palette);
}

// Returns the pointer in its own type, so that creating, naming and placing a control fit in one
// expression. The coordinates are relative to the control's parent, not to the window. Tests and
// the accessibility tree find controls by this object name, so renaming one breaks those lookups.
template <class W> W* place(W* widget, const char* name, int left, int top, int width, int height) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, QRect bounds,
                  Qt::Alignment alignment = Qt::AlignLeft) {
    auto* label =
        place(new QLabel(text, parent), name, bounds.x(), bounds.y(), bounds.width(), bounds.height());
    // Callers pass only the horizontal part of the alignment. Top is added here, because a QLabel
    // is otherwise centred vertically and its text would shift within the designed box.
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
    // QLineEdit stops at 32767 characters by default and also cuts longer text that is set from
    // code. The recorder's limit, kRecorderMaxLength, holds for the user's input alone, so it
    // can't be set as the field's own maximum.
    edit->setMaxLength(std::numeric_limits<int>::max()); // no length limit
    return edit;
}

SpinEdit* makeSpinEdit(QWidget* parent, const char* name, QRect bounds, int minValue, int maxValue, int step,
                       int value, const QString& accessibleName) {
    auto* spin = place(new SpinEdit(parent), name, bounds.x(), bounds.y(), bounds.width(), bounds.height());
    // The limits go in before the start value, so that the value is set against the final range
    // and not against the control's defaults.
    spin->setMinValue(minValue);
    spin->setMaxValue(maxValue);
    spin->setIncrement(step);
    spin->setValue(value);
    spin->setAccessibleName(accessibleName);
    return spin;
}

QSlider* makeLevelBar(QWidget* parent, const char* name, int left, QSlider::TickPosition ticks,
                      const QString& accessibleName) {
    // Both bars share the top, width and height given here and differ only in their left edge and
    // tick side, so their thumbs stand level for equal positions.
    auto* bar = place(new LevelBar(Qt::Vertical, parent), name, left, 16, 33, 161);
    // Positions run from 0 to 26. With a tick every 5 steps the marks fall on 0, 5, 10, 15, 20 and
    // 25, which are the six values of the scale labels, 0 to -25. The last position lies one step
    // beyond the last mark.
    bar->setRange(0, 26);
    bar->setSingleStep(1);
    bar->setPageStep(3);
    bar->setTickInterval(5);
    bar->setTickPosition(ticks);
    // Position 0 (no attenuation) at the top; Up and Page Up move the thumb up.
    bar->setInvertedAppearance(true);
    // Inverting the appearance alone would leave Up adding to the value, which now moves the thumb
    // down. With the controls inverted too, Up takes position 6 to 5 and Page Up takes it to 3,
    // both towards 0 dB.
    bar->setInvertedControls(true);
    bar->setValue(6);
    // Opaque, so that the scale numbers behind it show only in the gap between the bars.
    bar->setAutoFillBackground(true);
    bar->setAccessibleName(accessibleName);
    return bar;
}

} // namespace

// The order of the steps matters. arrangeTabOrder() and applyColours() use the control pointers
// without checking them, so the menu and both panels must be built first; the scale labels are the
// exception and are checked for null. The session reference must be set as well, since four of the
// signalling panels take it when they are constructed.
void MainWindow::createControls() {
    accessibility::install();
    // The window's font passes down to the child widgets, so only controls that differ from bold
    // 13 px need a setFont() of their own.
    setFont(arialFont(13, true));
    // Text, fields and buttons keep the desktop's palette; applyColours() colours the panels to match it.

    createMenu();

    ui_.clientArea = new QScrollArea(this);
    ui_.clientArea->setObjectName(QStringLiteral("ClientArea"));
    ui_.clientArea->setFrameShape(QFrame::NoFrame);
    // A scroll area accepts focus by default. That would put an extra stop into the Tab order and
    // let it take the arrow keys for scrolling.
    ui_.clientArea->setFocusPolicy(Qt::NoFocus);
    // The content grows with the window but never shrinks below its minimum size, set further
    // down. Without that minimum the scroll area would squeeze the content and show no scroll
    // bars.
    ui_.clientArea->setWidgetResizable(true);
    ui_.clientArea->setBackgroundRole(QPalette::Window);
    // Created without a parent; setWidget() below hands it to the scroll area, which owns it from
    // then on.
    ui_.clientContent = new QWidget;
    ui_.clientContent->setObjectName(QStringLiteral("ClientContent"));

    ui_.tonePanel = makePanel(ui_.clientContent, "Panel1", {12, 8, 632, 252}, QFrame::Raised, 1);
    // The tone panel ends at 8 + 252 = 260 px and this one starts 6 px lower. It ends at 266 + 41
    // = 307 px, the figure kClientHeight is built on, so moving or resizing it means changing that
    // constant too.
    ui_.playbackPanel = makePanel(ui_.clientContent, "Panel2", {12, 266, 632, 41}, QFrame::Raised, 1);
    createTonePanel();
    createPlaybackPanel();

    // The scroll range reaches the farthest control; scroll bars show while the window is smaller.
    const QRect extent = ui_.clientContent->childrenRect();
    // QRect::right() and bottom() name the last pixel inside the rectangle, hence the + 1. The
    // panels span x from 12 to 643 and y from 8 to 306, which gives a minimum of 644 by 307 px.
    // childrenRect() leaves out hidden children, so a hidden panel added directly to the content
    // would not count.
    ui_.clientContent->setMinimumSize(extent.right() + 1, extent.bottom() + 1);
    ui_.clientArea->setWidget(ui_.clientContent);
    setCentralWidget(ui_.clientArea);

    arrangeTabOrder();
    applyColours();
}

// The coloured panels and the level scale in the light or dark variant that matches the palette; the rest
// is the palette's own. Run again whenever the desktop's palette changes.
void MainWindow::applyColours() {
    // Setting palettes can itself raise palette change events. The flag turns a call that comes
    // back here during the work into a no-op, so the colouring can't recurse. The flag is cleared
    // at the end, so an early return added in between would block every later recolouring.
    if (applyingColours_) return;
    applyingColours_ = true;
    // Light or dark is judged from the application's palette. The widgets' own palettes are
    // altered below and would give a distorted answer on the next run.
    const bool dark = colours::isDark(QApplication::palette());
    const QColor panel = colours::panelBackground(dark);
    const QColor panelText = colours::panelText(dark);
    // The casts give the list one element type, which the loop needs because the panels are of
    // different classes. Hidden panels are coloured as well, so a panel already has the right
    // colours when it takes the CTCSS grid's place.
    for (QWidget* w : {static_cast<QWidget*>(ui_.keypadPanel), static_cast<QWidget*>(ui_.ctcssPanel),
                       static_cast<QWidget*>(ui_.presetPanel), static_cast<QWidget*>(ui_.selcallPanel),
                       static_cast<QWidget*>(ui_.dcsPanel), static_cast<QWidget*>(ui_.subTonePanel),
                       static_cast<QWidget*>(ui_.cwPanel)})
        fillWith(w, panel, panelText);
    // A line edit paints its field with Base and its characters with Text, not with the Window
    // roles that fillWith() sets, so the recorder gets its panel colours separately.
    QPalette recorder = ui_.recorderEdit->palette();
    recorder.setColor(QPalette::Base, panel);
    recorder.setColor(QPalette::Text, panelText);
    ui_.recorderEdit->setPalette(recorder);

    fillWith(ui_.levelGroup, colours::levelBackground(dark), colours::levelText(dark));
    setColour(ui_.decibelLabel, QPalette::WindowText, colours::decibelColour(dark));
    const QPalette app = QApplication::palette();
    for (QLabel* label : {ui_.leftLevelLabel, ui_.rightLevelLabel})
        fillWith(label, app.color(QPalette::Button), app.color(QPalette::ButtonText));
    fillWith(ui_.presetDivider, app.color(QPalette::Button), app.color(QPalette::ButtonText));
    // The scale labels are made by prepareWindow(), later than the first call from
    // createControls(), so the entries are still null then and are skipped. Label i stands for
    // position 5 * i: index 3 takes the colour for position 15.
    for (int i = 0; i < static_cast<int>(ui_.scaleLabels.size()); ++i)
        if (ui_.scaleLabels[i]) setColour(ui_.scaleLabels[i], QPalette::WindowText, colours::scaleColour(5 * i, dark));
    // The TX indicator's colours depend on the key as well as on the palette, so they are worked
    // out again by the method that owns them. It needs the label from createMenu().
    showTransmitterKey();
    applyingColours_ = false;
}

void MainWindow::createMenu() {
    ui_.mainMenu = menuBar();
    ui_.mainMenu->setObjectName(QStringLiteral("MainMenu1"));
    // Menus keep the desktop's menu font: every attribute set, so nothing is taken from the window's.
    QFont menuFont = QApplication::font();
    menuFont.setResolveMask(QFont::AllPropertiesResolved);
    ui_.mainMenu->setFont(menuFont);

    // Makes a named menu entry. Without a key, the default, the entry gets no shortcut and is
    // added to the menu alone; with one, it is added to the window too.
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

    ui_.fileMenu = ui_.mainMenu->addMenu(tr("&File"));
    ui_.fileMenu->setObjectName(QStringLiteral("File1"));
    ui_.transmitterAction = item(ui_.fileMenu, "MenuTransmitter", tr("Transmitter…"),
                                 QKeySequence(Qt::CTRL | Qt::Key_T));
    ui_.exitAction = item(ui_.fileMenu, "Exit1", tr("E&xit"));

    ui_.sequenceMenu = ui_.mainMenu->addMenu(tr("DTMF Sequence"));
    ui_.sequenceMenu->setObjectName(QStringLiteral("MenuDTMFSequence"));
    ui_.replaySequenceAction = item(ui_.sequenceMenu, "MenuReplaylastDTMF",
                              tr("Replay the last sequence"), QKeySequence(Qt::CTRL | Qt::Key_R));
    ui_.clearSequenceAction = item(ui_.sequenceMenu, "MenuClearLastSequence",
                                 tr("Clear last sequence"), QKeySequence(Qt::CTRL | Qt::Key_X));
    ui_.showPresetsAction = item(ui_.sequenceMenu, "MenuPresetDTMF", tr("Play a preset DTMFsequence"),
                          QKeySequence(Qt::CTRL | Qt::Key_S));

    // Menus appear on the bar in the order they are added, so the place of this call puts the
    // signalling menu between the DTMF sequence menu and the sound card menu. createLanguageMenu()
    // below likewise depends on where it is called, after the View menu exists.
    createSignallingMenu();

    ui_.soundCardMenu = ui_.mainMenu->addMenu(tr("Sound card"));
    ui_.soundCardMenu->setObjectName(QStringLiteral("MenuSoundCard"));
    ui_.soundCardGroup = new QActionGroup(ui_.soundCardMenu);
    ui_.soundCardGroup->setObjectName(QStringLiteral("MenuSoundCardGroup"));
    // Checking one output unchecks the one before it, provided every entry added later joins this
    // group.
    ui_.soundCardGroup->setExclusive(true);
    ui_.defaultOutputAction = item(ui_.soundCardMenu, "MenuSoundCardDefault", tr("Default output"));
    ui_.defaultOutputAction->setCheckable(true);
    // The default output starts checked to match an empty outputDevice_, which means the same.
    ui_.defaultOutputAction->setChecked(true);
    ui_.soundCardGroup->addAction(ui_.defaultOutputAction);
    ui_.soundCardSeparator = ui_.soundCardMenu->addSeparator();
    ui_.soundCardSeparator->setObjectName(QStringLiteral("MenuSoundCardSeparator"));

    ui_.viewMenu = ui_.mainMenu->addMenu(tr("View"));
    ui_.viewMenu->setObjectName(QStringLiteral("MenuView"));
    ui_.liveViewAction = item(ui_.viewMenu, "MenuLiveView", tr("Live view"), QKeySequence(Qt::CTRL | Qt::Key_L));
    createLanguageMenu();

    ui_.helpMenu = ui_.mainMenu->addMenu(QStringLiteral("?"));
    ui_.helpMenu->setObjectName(QStringLiteral("menuhelp"));
    ui_.helpMenu->menuAction()->setObjectName(QStringLiteral("menuhelpAction"));
    ui_.englishHelpAction = item(ui_.helpMenu, "menuhelpen", tr("Help in english"));
    // Deliberately not passed through tr(): the entry reads French in every interface language.
    ui_.frenchHelpAction = item(ui_.helpMenu, "menuhelpfr", QStringLiteral("Aide en français"));
    ui_.helpMenu->addSeparator();
    ui_.aboutAction = item(ui_.helpMenu, "menuabout", tr("About Pelmora"));

    // The TX indicator sits in the menu bar's corner, outside the fixed-pixel client area; its colours
    // follow the key (SessionWiring.cpp, showTransmitterKey).
    ui_.txIndicator = new QLabel(tr("TX"), ui_.mainMenu);
    ui_.txIndicator->setObjectName(QStringLiteral("txIndicator"));
    ui_.txIndicator->setAlignment(Qt::AlignCenter);
    ui_.txIndicator->setFocusPolicy(Qt::NoFocus);
    ui_.mainMenu->setCornerWidget(ui_.txIndicator, Qt::TopRightCorner);
}

void MainWindow::createTonePanel() {
    // Positions below count from the panel's corner. The panel stands at (12, 8) in the client
    // content, so the free tone field at (24, 16) appears at (36, 24) there.
    QWidget* p = ui_.tonePanel;
    ui_.freeToneEdit = makeEdit(p, "edtF1", {24, 16, 49, 24});
    ui_.freeToneEdit->setText(QStringLiteral("1000"));
    ui_.freeToneEdit->setAccessibleName(tr("Free tone frequency (Hz)"));
    ui_.hertzLabel = makeLabel(p, "Label2", tr(" Hz"), {72, 20, 20, 16});
    ui_.freeToneButton = makeButton(p, "ButtonTone", tr("TONE"), {96, 14, 49, 25});
    ui_.freeToneButton->setFont(sansSerifFont(11, true));
    // With a height of 2 px and a bevel of 1 px nothing is left but the bevel, so this panel shows
    // as an engraved line.
    ui_.freeToneSeparator = makePanel(p, "Panel3", {8, 44, 153, 2}, QFrame::Sunken, 1);
    ui_.dtmfLabel = makeLabel(p, "Label1", tr("DTMF"), {72, 50, 36, 16});

    ui_.keypadPanel = makePanel(p, "PanelClavier", {8, 68, 153, 153}, QFrame::Raised, 3);
    createKeypad();

    ui_.recorderEdit = makeEdit(p, "EditDTMF", {10, 222, 153, 20});
    ui_.recorderEdit->setAccessibleName(tr("DTMF recorder"));
    // Typed characters become key presses, never text; composed characters must come as key events too.
    ui_.recorderEdit->setAttribute(Qt::WA_InputMethodEnabled, false);

    ui_.levelGroup = place(new QGroupBox(p), "GroupBoxVolume", 168, 8, 97, 225);
    createVolumeGroup();

    ui_.repeaterToneLabel = makeLabel(p, "Label4", tr("Repeater Tone"), {288, 16, 93, 16});
    ui_.burstButton = makeButton(p, "ButtonTone1750", tr("1750 Hz"), {296, 32, 75, 25});
    ui_.toneLengthLabel = makeLabel(p, "LabelDuree", tr("Tone length (ms)"), {404, 16, 105, 16});
    // A length of 0 is a valid choice and means a continuous tone, as the hint below tells the
    // user, so the minimum must stay 0. The accessible name is taken from the label, which keeps
    // both the same in every language.
    ui_.toneLengthEdit =
        makeSpinEdit(p, "SpinEditDuree", {424, 32, 57, 26}, 0, 2000, 100, 500, ui_.toneLengthLabel->text());
    ui_.continuousToneHint = makeLabel(p, "Label5", tr("Continuous tone if 0"), {404, 58, 98, 14});
    ui_.continuousToneHint->setFont(arialFont(11, false, true));
    ui_.spacingLabel = makeLabel(p, "LabelSpace", tr("Spacing (ms)"), {532, 16, 82, 16});
    ui_.spacingEdit =
        makeSpinEdit(p, "SpinEditSpacing", {544, 32, 57, 26}, 0, 2000, 100, 0, ui_.spacingLabel->text());

    ui_.ctcssPanel = place(new QGroupBox(tr("CTCSS"), p), "GroupBoxCTCSS", 272, 71, 345, 169);
    ui_.ctcssPanel->setFont(arialNarrowFont(13, true));
    createCtcssGroup();

    ui_.presetPanel =
        place(new QGroupBox(tr("Preset DTMF sequences"), p), "GroupBoxDTMF", 272, 72, 345, 169);
    createPresetGroup();

    // This panel and the next three take exactly the CTCSS group's rectangle. Later siblings are
    // stacked above earlier ones, so each is hidden as soon as it is made; left visible, it would
    // cover the grid. A change to the group's geometry has to be repeated in all of them.
    ui_.selcallPanel = place(new SelcallPanel(session_, p), "GroupBoxSelcall", 272, 71, 345, 169);
    ui_.selcallPanel->hide();
    ui_.dcsPanel = place(new DcsPanel(session_, p), "GroupBoxDCS", 272, 71, 345, 169);
    ui_.dcsPanel->hide();
    ui_.subTonePanel = place(new SubTonePanel(session_, p), "GroupBoxSubTone", 272, 71, 345, 169);
    ui_.subTonePanel->hide();
    ui_.cwPanel = place(new CwPanel(session_, p), "GroupBoxCw", 272, 71, 345, 169);
    ui_.cwPanel->hide();
}

void MainWindow::createVolumeGroup() {
    QWidget* g = ui_.levelGroup;
    // The bars cover x from 8 to 41 and from 56 to 89, with their ticks on the outer sides. The 15
    // px between them are the gap where the scale numbers show.
    ui_.leftLevelSlider =
        makeLevelBar(g, "tkbLeftLevel", 8, QSlider::TicksLeft, tr("Left level"));
    ui_.rightLevelSlider = makeLevelBar(g, "tkbRightLevel", 56, QSlider::TicksRight,
                                 tr("Right level"));

    // This label spans nearly the whole group, and the two level values are made after it, so they
    // lie on top of it at x 15 to 33 and 64 to 82. The centred text stays readable between them.
    // Creating it later would put it above the values.
    ui_.decibelLabel = makeLabel(g, "Label3", tr(" dB "), {2, 176, 93, 25}, Qt::AlignHCenter);
    ui_.decibelLabel->setFont(sansSerifFont(11, false));
    ui_.leftLevelLabel = makeLabel(g, "lblLeftLevel", QStringLiteral("-20"), {15, 176, 18, 16}, Qt::AlignRight);
    ui_.rightLevelLabel = makeLabel(g, "lblRightLevel", QStringLiteral("-20"), {64, 176, 18, 16});

    // The second argument of tr() tells translators what the single letter stands for. For the
    // same reason the box gets a full accessible name, as a screen reader would otherwise say only
    // the letter.
    ui_.leftChannelCheck = place(new QCheckBox(tr("L", "left channel"), g), "chkLeft", 8, 200, 25, 17);
    ui_.leftChannelCheck->setLayoutDirection(Qt::RightToLeft); // caption left of the box
    // The classic narrow gap between box and caption, so that the letter fits the designed width.
    ui_.leftChannelCheck->setStyleSheet(QStringLiteral("QCheckBox { spacing: 2px; }"));
    ui_.leftChannelCheck->setChecked(true);
    ui_.leftChannelCheck->setAccessibleName(tr("Left channel"));
    ui_.rightChannelCheck = place(new QCheckBox(tr("R", "right channel"), g), "chkRight", 56, 200, 27, 17);
    ui_.rightChannelCheck->setStyleSheet(ui_.leftChannelCheck->styleSheet());
    ui_.rightChannelCheck->setChecked(true);
    ui_.rightChannelCheck->setAccessibleName(tr("Right channel"));
}

void MainWindow::createKeypad() {
    struct Key {
        const char* name;
        const char* caption;
    };
    // Row by row, left to right: the order of the DTMF key indices 1..16 and of the tab stops.
    static const Key keys[16] = {
        {"Button1", "1"}, {"Button2", "2"}, {"Button3", "3"}, {"ButtonA", "A"},
        {"Button4", "4"}, {"Button5", "5"}, {"Button6", "6"}, {"ButtonB", "B"},
        {"Button7", "7"}, {"Button8", "8"}, {"Button9", "9"}, {"ButtonC", "C"},
        {"ButtonE", "*"}, {"Button0", "0"}, {"ButtonF", "#"}, {"ButtonD", "D"},
    };
    for (int i = 0; i < 16; ++i) {
        // Buttons of 25 px on a 32 px pitch leave gaps of 7 px. For i = 6, the key "6", the column
        // is 2 and the row 1, so the button stands at (80, 48) and is stored under DTMF index 7.
        // The last column ends at 16 + 96 + 25 = 137 px, which leaves 16 px on the right of the
        // 153 px panel too.
        const QRect bounds(16 + 32 * (i % 4), 16 + 32 * (i / 4), 25, 25);
        ui_.keypadButtons[i + 1] =
            makeButton(ui_.keypadPanel, keys[i].name, QString::fromLatin1(keys[i].caption), bounds);
        ui_.keypadButtons[i + 1]->setAccessibleName(tr("DTMF key %1").arg(QString::fromLatin1(keys[i].caption)));
    }
}

void MainWindow::createCtcssGroup() {
    // Captions, sizes and places come from the catalogue when the window is created.
    for (int n = 1; n <= 50; ++n) {
        // The pointer is not kept here: ui_.ctcssButtons is filled by prepareWindow(). Until then
        // a button can be reached only by its object name, as arrangeTabOrder() and createGrids()
        // do.
        auto* button = new QPushButton(ui_.ctcssPanel);
        button->setObjectName(ctcssButtonName(n));
        button->setAutoDefault(false);
        // All fifty get the same rectangle for now and lie on top of one another until the grid is
        // laid out.
        button->setGeometry(8, 16, 33, 25);
    }
}

void MainWindow::createPresetGroup() {
    QWidget* g = ui_.presetPanel;
    ui_.closePresetsButton = makeButton(g, "BitBtnCloseDTMF", QStringLiteral(" "), {320, 8, 25, 25});
    ui_.closePresetsButton->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    ui_.closePresetsButton->setAccessibleName(tr("Close presets"));

    struct Row {
        QRect check;
        QRect edit;
    };
    // Entry n - 1 belongs to preset n. Presets 1 to 5 fill the left column and 6 to 10 the right
    // one, 168 px further along, with 24 px from row to row. createGrids() relies on this
    // arrangement, so a change here must be made there too.
    static const Row rows[10] = {
        {{8, 24, 20, 20}, {32, 24, 97, 24}},    {{8, 48, 20, 20}, {32, 48, 97, 24}},
        {{8, 72, 20, 20}, {32, 72, 97, 24}},    {{8, 96, 20, 20}, {32, 96, 97, 24}},
        {{8, 120, 20, 20}, {32, 120, 97, 24}},  {{176, 24, 20, 20}, {200, 24, 97, 24}},
        {{176, 48, 20, 20}, {200, 48, 97, 24}}, {{176, 72, 20, 20}, {200, 72, 97, 24}},
        {{176, 96, 20, 20}, {200, 96, 97, 24}}, {{176, 120, 20, 20}, {200, 120, 97, 24}},
    };
    for (int n = 1; n <= 10; ++n) {
        const Row& row = rows[n - 1];
        auto* check = new ExclusiveCheckBox(g); // one preset at most is selected
        check->setObjectName(presetCheckName(n));
        check->setGeometry(row.check);
        check->setAccessibleName(tr("Preset %1").arg(n));
        // makeEdit() takes a plain character string, while the numbered name comes as a QString,
        // so the name given here is only a filler that the next line replaces.
        QLineEdit* edit = makeEdit(g, "", row.edit);
        edit->setObjectName(presetEditName(n));
        edit->setAccessibleName(tr("Preset %1 keys").arg(n));
    }

    ui_.presetDivider = makePanel(g, "Panel4", {152, 24, 4, 118}, QFrame::Raised, 1);
    ui_.presetHint = makeLabel(g, "Label6", tr("Select a sequence and click button  [Sequence ]"),
                       {16, 144, 284, 16});
    ui_.presetHint->setFont(arialFont(13, false, true));
}

void MainWindow::createPlaybackPanel() {
    QWidget* p = ui_.playbackPanel;
    // The value is in per mille, as setCorrection() takes it, so the range of -50 to 50 allows a
    // correction of up to 5 % either way, and 0 leaves the pitch alone.
    ui_.correctionEdit = makeSpinEdit(p, "SpinEditCorrection", {16, 8, 49, 26}, -50, 50, 1, 0,
                                      tr("Corrective Factor"));
    ui_.correctionLabel = makeLabel(p, "LabelCorrection", tr("Corrective Factor"), {72, 12, 109, 16});
    ui_.startButton = makeButton(p, "btnStart", tr("&Start"), {192, 8, 65, 25});
    ui_.startButton->setFont(sansSerifFont(11, true));

    // The two pictures share one place, and the indicator changes by showing one and hiding the
    // other. Each carries its own accessible name, so the state can be read without seeing the
    // colour. The window starts silent, with the lit one hidden.
    ui_.ledOffImage = place(new QLabel(p), "ImageLedOFF", 272, 12, 17, 17);
    ui_.ledOffImage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ui_.ledOffImage->setPixmap(ledPicture(false));
    ui_.ledOffImage->setAccessibleName(tr("Silent"));
    ui_.ledOffImage->setAccessibleDescription(tr("Playing indicator"));
    ui_.ledOnImage = place(new QLabel(p), "ImageLEDON", 272, 12, 17, 17);
    ui_.ledOnImage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ui_.ledOnImage->setPixmap(ledPicture(true));
    ui_.ledOnImage->setAccessibleName(tr("Playing"));
    ui_.ledOnImage->setAccessibleDescription(tr("Playing indicator"));
    ui_.ledOnImage->hide();

    ui_.playSequenceButton = makeButton(p, "BitBtnStartSequence", tr("Sequence"), {304, 8, 105, 25});
    ui_.playSequenceButton->setAccessibleName(tr("Play sequence"));
    ui_.playSequenceButton->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    ui_.playSequenceButton->setToolTip(tr("Right-Click to open sequence choice."));
    // Lies over the play button, 1 px further right, and carries the same caption, so only one of
    // the two should be visible at a time. The accessible names and the icons tell them apart. It
    // starts hidden and disabled because no sequence is running yet.
    ui_.stopSequenceButton = makeButton(p, "BitBtnStopSequence", tr("Sequence"), {305, 8, 105, 25});
    ui_.stopSequenceButton->setAccessibleName(tr("Stop sequence"));
    ui_.stopSequenceButton->setIcon(abortIcon(style()));
    ui_.stopSequenceButton->setEnabled(false);
    ui_.stopSequenceButton->hide();

    // Used as a store for lines of text and never meant to be seen, so its position, partly above
    // the panel's top edge, has no effect on the layout.
    ui_.settingsLineList = place(new QPlainTextEdit(p), "MemoFile", 520, -16, 33, 49);
    ui_.settingsLineList->setLineWrapMode(QPlainTextEdit::NoWrap);
    ui_.settingsLineList->setAccessibleName(tr("Settings lines"));
    ui_.settingsLineList->hide();

    ui_.exitButton = makeButton(p, "btnExit", tr("E&xit"), {552, 8, 65, 25});
    ui_.exitButton->setFont(sansSerifFont(11, true));
}

void MainWindow::arrangeTabOrder() {
    // Depth first, each container's children in their own tab order, as the designed window tabs; the
    // panels that take the CTCSS grid's place follow it, so that each is where it shows.
    std::vector<QWidget*> order = {ui_.freeToneEdit,         ui_.freeToneButton,      ui_.burstButton,
                                   ui_.toneLengthEdit, ui_.spacingEdit, ui_.leftLevelSlider,
                                   ui_.rightLevelSlider, ui_.leftChannelCheck,         ui_.rightChannelCheck};
    for (int k = 1; k <= 16; ++k)
        order.push_back(ui_.keypadButtons[k]);
    order.push_back(ui_.recorderEdit);
    // The buttons are looked up by name because the pointer array is still empty at this point. A
    // name that differs from ctcssButtonName(), even in the odd case of number 2, would put a null
    // pointer into the order. The same holds for the presets below.
    for (int n = 1; n <= 50; ++n)
        order.push_back(ui_.ctcssPanel->findChild<QWidget*>(ctcssButtonName(n)));
    order.push_back(ui_.closePresetsButton);
    for (int n = 1; n <= 10; ++n) {
        order.push_back(ui_.presetPanel->findChild<QWidget*>(presetCheckName(n)));
        order.push_back(ui_.presetPanel->findChild<QWidget*>(presetEditName(n)));
    }
    // Each signalling panel lists its own controls in order, so a control added to one of them
    // needs no change here.
    for (QWidget* w : ui_.selcallPanel->tabOrder()) order.push_back(w);
    for (QWidget* w : ui_.dcsPanel->tabOrder()) order.push_back(w);
    for (QWidget* w : ui_.subTonePanel->tabOrder()) order.push_back(w);
    for (QWidget* w : ui_.cwPanel->tabOrder()) order.push_back(w);
    for (QWidget* w : {static_cast<QWidget*>(ui_.correctionEdit), static_cast<QWidget*>(ui_.startButton),
                       static_cast<QWidget*>(ui_.playSequenceButton), static_cast<QWidget*>(ui_.exitButton),
                       static_cast<QWidget*>(ui_.settingsLineList), static_cast<QWidget*>(ui_.stopSequenceButton)})
        order.push_back(w);
    // Each call places the second widget directly after the first, so the links must be made from
    // front to back: for A, B, C first A to B, then B to C. Hidden or disabled widgets keep their
    // place in the chain and are passed over by Tab.
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    createGrids();
}

// The keypad, the CTCSS grid and the preset boxes each take one Tab stop; the arrow keys move inside them.
void MainWindow::createGrids() {
    // Starts at the second entry, because index 0 of the array is unused and null. The 4 handed
    // over with the keys is the number of buttons in a row, as in createKeypad().
    std::vector<QWidget*> keys(ui_.keypadButtons.begin() + 1, ui_.keypadButtons.end());
    ui_.keypadGrid = new ButtonGrid(keys, 4, this);
    std::vector<QWidget*> ctcss;
    for (int n = 1; n <= 50; ++n) ctcss.push_back(ui_.ctcssPanel->findChild<QWidget*>(ctcssButtonName(n)));
    // Ten to a row makes five rows of the fifty buttons. This has to agree with the way
    // layoutCtcssGrid() places them, or the arrow keys would not follow what the user sees.
    ui_.ctcssGrid = new ButtonGrid(ctcss, 10, this);
    // The boxes stand in two columns of five: 1..5 on the left, 6..10 on the right.
    std::vector<QWidget*> presets;
    // The grid takes its members row by row, so the presets go in as 1, 6, 2, 7 and so on to 5,
    // 10. With two columns, 6 then lies to the right of 1, and 2 lies below it. The text fields
    // are not handed over and keep their own place in the Tab order.
    for (int row = 1; row <= 5; ++row)
        for (int n : {row, row + 5}) presets.push_back(ui_.presetPanel->findChild<QWidget*>(presetCheckName(n)));
    ui_.presetGrid = new ButtonGrid(presets, 2, this);
}
