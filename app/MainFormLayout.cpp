// The designed window: every control at its fixed pixel place and size, with its text, font, colour and tab
// order. Nothing here is connected to a handler (MainForm.cpp does that) and nothing here is computed
// from the tone catalogue (GeneratedControls.cpp does that when the window is created).
#include "app/MainForm.h"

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
#include <QTimer>

#include <limits>
#include <vector>

namespace {

// Shared by the keypad panel, the recorder field and both tone group boxes. Fixed RGB values can
// be built before the application object exists; colours that depend on the application palette
// are read inside functions instead.
const QColor kSkyBlue(166, 202, 240);
const QColor kBlack(0, 0, 0);
const QColor kGreen(0, 128, 0);

// Arial and MS Sans Serif map to Liberation Sans, Arial Narrow to Liberation Sans Narrow; sizes in pixels.
QFont PixelFont(const char* family, int pixels, bool bold, bool italic = false) {
    QFont font(QString::fromLatin1(family));
    // A pixel size keeps the text in step with the fixed pixel rectangles below. A point size
    // would grow with the screen's DPI and could overrun them.
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}
QFont ArialFont(int pixels, bool bold, bool italic = false) {
    return PixelFont("Liberation Sans", pixels, bold, italic);
}
QFont ArialNarrowFont(int pixels, bool bold) {
    return PixelFont("Liberation Sans Narrow", pixels, bold);
}
QFont SansSerifFont(int pixels, bool bold) {
    return PixelFont("Liberation Sans", pixels, bold);
}

// Read from the application palette at each call. A control filled with the result keeps that
// colour, even if the palette changes later.
QColor ButtonFace() {
    return QApplication::palette().color(QPalette::Button);
}

// Changes one role on a copy of the widget's palette and puts the copy back. The colour applies to
// the active, inactive and disabled states alike; roles not set here are still inherited from the
// parent.
void SetColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

// A control's background colour, as the classic "Color" property: it fills the whole control.
void FillWith(QWidget* widget, const QColor& colour) {
    // A plain child widget leaves its background to its parent, so without this flag the Window
    // colour would not be painted. Children inherit that colour too, and those that fill
    // themselves use it unless given their own.
    widget->setAutoFillBackground(true);
    SetColour(widget, QPalette::Window, colour);
}

// Returns the pointer with its own type, so that a control is created, named and placed in one
// expression. The rectangle is relative to the parent, which also owns the widget.
template <class W> W* Place(W* widget, const char* name, int left, int top, int width, int height) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QRect bounds,
                  Qt::Alignment alignment = Qt::AlignLeft) {
    auto* label =
        Place(new QLabel(text, parent), name, bounds.x(), bounds.y(), bounds.width(), bounds.height());
    // Callers choose only the horizontal alignment. QLabel centres text vertically by default;
    // adding AlignTop starts it at the designed top edge, even where the rectangle is taller than
    // the line.
    label->setAlignment(alignment | Qt::AlignTop);
    return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, QRect bounds) {
    auto* button =
        Place(new QPushButton(text, parent), name, bounds.x(), bounds.y(), bounds.width(), bounds.height());
    button->setAutoDefault(false); // Enter is the window's business
    return button;
}

// A panel: a frame with a raised or lowered bevel of the given width.
QFrame* MakePanel(QWidget* parent, const char* name, QRect bounds, QFrame::Shadow bevel, int bevelWidth) {
    auto* panel = Place(new QFrame(parent), name, bounds.x(), bounds.y(), bounds.width(), bounds.height());
    panel->setFrameStyle(QFrame::Panel | bevel);
    panel->setLineWidth(bevelWidth);
    return panel;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, QRect bounds) {
    auto* edit = Place(new QLineEdit(parent), name, bounds.x(), bounds.y(), bounds.width(), bounds.height());
    edit->setMaxLength(std::numeric_limits<int>::max()); // no length limit
    return edit;
}

SpinEdit* MakeSpinEdit(QWidget* parent, const char* name, QRect bounds, int minValue, int maxValue, int step,
                       int value, const QString& accessibleName) {
    auto* spin = Place(new SpinEdit(parent), name, bounds.x(), bounds.y(), bounds.width(), bounds.height());
    // The limits go in before the value, so that the start value meets its final range and not
    // whatever range the control was created with.
    spin->setMinValue(minValue);
    spin->setMaxValue(maxValue);
    spin->setIncrement(step);
    spin->setValue(value);
    spin->setAccessibleName(accessibleName);
    return spin;
}

// Top, width and height are fixed here, so both bars line up; they differ only in left edge, tick
// side and accessible name.
QSlider* MakeLevelBar(QWidget* parent, const char* name, int left, QSlider::TickPosition ticks,
                      const QString& accessibleName) {
    auto* bar = Place(new QSlider(Qt::Vertical, parent), name, left, 16, 33, 161);
    bar->setRange(0, 26);
    bar->setSingleStep(1);
    bar->setPageStep(3);
    // With the range 0 to 26, the ticks fall on 0, 5, 10, 15, 20 and 25; the last position has
    // none.
    bar->setTickInterval(5);
    bar->setTickPosition(ticks);
    // Position 0 (no attenuation) at the top; Up and Page Up move the thumb up.
    bar->setInvertedAppearance(true);
    // Needed together with the inverted appearance: that alone would make Up raise the value and
    // so push the thumb down. With both, Up from 6 gives 5 and Page Up from 6 gives 3.
    bar->setInvertedControls(true);
    bar->setValue(6);
    // Opaque, so that the scale numbers behind it show only in the gap between the bars.
    bar->setAutoFillBackground(true);
    bar->setAccessibleName(accessibleName);
    return bar;
}

} // namespace

// Builds the window from the outside in: font and palette, menu, scroll area, the two panels with
// their contents, then the timer. It must run once, before anything uses the control members,
// since it creates them and a second run would create a second set.
void TForm1::CreateControls() {
    // Set on the window, the font passes down to the controls inside it, except where a control or
    // its group box sets its own.
    setFont(ArialFont(13, true));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ButtonFace());
    // WindowText colours labels, ButtonText button captions and Text the contents of edit fields.
    // Controls below inherit these unless they override a role, as Label3 does with green.
    for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(role, kBlack);
    setPalette(palette);

    CreateMenu();

    ClientArea = new QScrollArea(this);
    ClientArea->setObjectName(QStringLiteral("ClientArea"));
    ClientArea->setFrameShape(QFrame::NoFrame);
    // A scroll area accepts the focus by default and would become an extra Tab stop ahead of the
    // real controls.
    ClientArea->setFocusPolicy(Qt::NoFocus);
    // The content grows with the visible area but not below its minimum size. That minimum, set
    // further down, is what makes the scroll bars appear.
    ClientArea->setWidgetResizable(true);
    ClientArea->setBackgroundRole(QPalette::Window);
    // Created without a parent; setWidget below hands it to the scroll area, which then owns it.
    // It is filled first, so that its extent can be measured.
    ClientContent = new QWidget;
    ClientContent->setObjectName(QStringLiteral("ClientContent"));

    Panel1 = MakePanel(ClientContent, "Panel1", {12, 8, 632, 252}, QFrame::Raised, 1);
    Panel2 = MakePanel(ClientContent, "Panel2", {12, 266, 632, 41}, QFrame::Raised, 1);
    CreatePanel1();
    CreatePanel2();

    // The scroll range reaches the farthest control; scroll bars show while the window is smaller.
    const QRect extent = ClientContent->childrenRect();
    // QRect's right and bottom are the last pixels inside, hence the + 1. The panels end at 12 +
    // 632 = 644 across and 266 + 41 = 307 down, so right is 643, bottom is 306 and the minimum
    // size is 644 by 307.
    ClientContent->setMinimumSize(extent.right() + 1, extent.bottom() + 1);
    ClientArea->setWidget(ClientContent);
    setCentralWidget(ClientArea);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Only the interval of one second is set; the timer is not started here.
    Timer1->setInterval(1000);

    // Comes last, because it uses the control pointers and finds the CTCSS buttons and preset
    // controls by name, so all of them must exist.
    SetTabOrder();
}

void TForm1::CreateMenu() {
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // Menus keep the desktop's menu font: every attribute set, so nothing is taken from the window's.
    QFont menuFont = QApplication::font();
    menuFont.setResolveMask(QFont::AllPropertiesResolved);
    MainMenu1->setFont(menuFont);

    // Adds one named entry to a menu. With the default empty key, as for Exit1 and the two help
    // entries, the shortcut part is skipped and the action lives in its menu alone.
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

    File1 = MainMenu1->addMenu(QStringLiteral("&File"));
    File1->setObjectName(QStringLiteral("File1"));
    Exit1 = item(File1, "Exit1", QStringLiteral("E&xit"));

    MenuDTMFSequence = MainMenu1->addMenu(QStringLiteral("DTMF Sequence"));
    MenuDTMFSequence->setObjectName(QStringLiteral("MenuDTMFSequence"));
    MenuReplaylastDTMF = item(MenuDTMFSequence, "MenuReplaylastDTMF",
                              QStringLiteral("Replay the last sequence"), QKeySequence(Qt::CTRL | Qt::Key_R));
    MenuClearLastSequence = item(MenuDTMFSequence, "MenuClearLastSequence",
                                 QStringLiteral("Clear last sequence"), QKeySequence(Qt::CTRL | Qt::Key_X));
    MenuPresetDTMF = item(MenuDTMFSequence, "MenuPresetDTMF", QStringLiteral("Play a preset DTMFsequence"),
                          QKeySequence(Qt::CTRL | Qt::Key_S));

    menuhelp = MainMenu1->addMenu(QStringLiteral("?"));
    menuhelp->setObjectName(QStringLiteral("menuhelp"));
    // The entry in the menu bar is an action, a separate object from the menu it opens, so it
    // needs a name of its own to be found by.
    menuhelp->menuAction()->setObjectName(QStringLiteral("menuhelpAction"));
    menuhelpen = item(menuhelp, "menuhelpen", QStringLiteral("Help in english"));
    menuhelpfr = item(menuhelp, "menuhelpfr", QStringLiteral("Aide en français"));
}

void TForm1::CreatePanel1() {
    QWidget* p = Panel1;
    edtF1 = MakeEdit(p, "edtF1", {24, 16, 49, 24});
    edtF1->setText(QStringLiteral("1000"));
    edtF1->setAccessibleName(QStringLiteral("Free tone frequency (Hz)"));
    Label2 = MakeLabel(p, "Label2", QStringLiteral(" Hz"), {72, 20, 20, 16});
    ButtonTone = MakeButton(p, "ButtonTone", QStringLiteral("TONE"), {96, 14, 49, 25});
    ButtonTone->setFont(SansSerifFont(11, true));
    // Two pixels high with a sunken one-pixel bevel, the panel is nothing but a dividing line
    // between the free tone and the keypad.
    Panel3 = MakePanel(p, "Panel3", {8, 44, 153, 2}, QFrame::Sunken, 1);
    Label1 = MakeLabel(p, "Label1", QStringLiteral("DTMF"), {72, 50, 36, 16});

    PanelClavier = MakePanel(p, "PanelClavier", {8, 68, 153, 153}, QFrame::Raised, 3);
    FillWith(PanelClavier, kSkyBlue);
    CreateKeypad();

    EditDTMF = MakeEdit(p, "EditDTMF", {10, 222, 153, 20});
    SetColour(EditDTMF, QPalette::Base, kSkyBlue);
    EditDTMF->setAccessibleName(QStringLiteral("DTMF recorder"));
    // Typed characters become key presses, never text; composed characters must come as key events too.
    EditDTMF->setAttribute(Qt::WA_InputMethodEnabled, false);

    GroupBoxVolume = Place(new QGroupBox(p), "GroupBoxVolume", 168, 8, 97, 225);
    // The level bars inherit this as their Window colour, so their opaque background blends with
    // the group.
    FillWith(GroupBoxVolume, QApplication::palette().color(QPalette::ToolTipBase));
    CreateVolumeGroup();

    Label4 = MakeLabel(p, "Label4", QStringLiteral("Repeater Tone"), {288, 16, 93, 16});
    ButtonTone1750 = MakeButton(p, "ButtonTone1750", QStringLiteral("1750 Hz"), {296, 32, 75, 25});
    LabelDuree = MakeLabel(p, "LabelDuree", QStringLiteral("Tone length (ms)"), {404, 16, 105, 16});
    // The label has to exist first, because its text becomes the spin box's accessible name. The
    // minimum of 0 is a meaningful setting, not just a limit: Label5 tells the user that it gives
    // a continuous tone.
    SpinEditDuree =
        MakeSpinEdit(p, "SpinEditDuree", {424, 32, 57, 26}, 0, 2000, 100, 500, LabelDuree->text());
    Label5 = MakeLabel(p, "Label5", QStringLiteral("Continuous tone if 0"), {404, 58, 98, 14});
    Label5->setFont(ArialFont(11, false, true));
    LabelSpace = MakeLabel(p, "LabelSpace", QStringLiteral("Spacing (ms)"), {532, 16, 82, 16});
    SpinEditSpacing =
        MakeSpinEdit(p, "SpinEditSpacing", {544, 32, 57, 26}, 0, 2000, 100, 0, LabelSpace->text());

    GroupBoxCTCSS = Place(new QGroupBox(QStringLiteral("CTCSS"), p), "GroupBoxCTCSS", 272, 71, 345, 169);
    FillWith(GroupBoxCTCSS, kSkyBlue);
    // Set on the group, so that the fifty buttons created inside it inherit the narrow face.
    GroupBoxCTCSS->setFont(ArialNarrowFont(13, true));
    CreateCtcssGroup();

    // Covers almost the same rectangle as GroupBoxCTCSS, one pixel lower, so only one of the two
    // should be visible at a time. Created later, this one would lie on top; FormActivate hides it
    // and shows the other.
    GroupBoxDTMF =
        Place(new QGroupBox(QStringLiteral("Preset DTMF sequences"), p), "GroupBoxDTMF", 272, 72, 345, 169);
    FillWith(GroupBoxDTMF, kSkyBlue);
    CreatePresetGroup();
}

void TForm1::CreateVolumeGroup() {
    QWidget* g = GroupBoxVolume;
    // This bar spans 8 to 41 and the right one starts at 56, which leaves a gap of 15 pixels
    // between them for the scale numbers.
    tkbLeftLevel =
        MakeLevelBar(g, "tkbLeftLevel", 8, QSlider::TicksLeft, QStringLiteral("Left level (dB attenuation)"));
    tkbRightLevel = MakeLevelBar(g, "tkbRightLevel", 56, QSlider::TicksRight,
                                 QStringLiteral("Right level (dB attenuation)"));

    // Created before the two level labels, which lie inside its rectangle: later siblings are
    // drawn over earlier ones, so their filled backgrounds stay in front.
    Label3 = MakeLabel(g, "Label3", QStringLiteral(" dB "), {2, 176, 93, 25}, Qt::AlignHCenter);
    Label3->setFont(SansSerifFont(11, false));
    SetColour(Label3, QPalette::WindowText, kGreen);
    lblLeftLevel = MakeLabel(g, "lblLeftLevel", QStringLiteral("-20"), {15, 176, 18, 16}, Qt::AlignRight);
    FillWith(lblLeftLevel, ButtonFace());
    lblRightLevel = MakeLabel(g, "lblRightLevel", QStringLiteral("-20"), {64, 176, 18, 16});
    FillWith(lblRightLevel, ButtonFace());

    chkLeft = Place(new QCheckBox(QStringLiteral("L"), g), "chkLeft", 8, 200, 25, 17);
    chkLeft->setLayoutDirection(Qt::RightToLeft); // caption left of the box
    // The classic narrow gap between box and caption, so that the letter fits the designed width.
    chkLeft->setStyleSheet(QStringLiteral("QCheckBox { spacing: 2px; }"));
    // Ticked is the state the settings start from: they have UntickLeft and UntickRight but no
    // call that ticks a channel. Starting unticked would leave a saved "on" without effect.
    chkLeft->setChecked(true);
    chkRight = Place(new QCheckBox(QStringLiteral("R"), g), "chkRight", 56, 200, 27, 17);
    chkRight->setStyleSheet(chkLeft->styleSheet());
    chkRight->setChecked(true);
}

void TForm1::CreateKeypad() {
    struct Key {
        // A pointer to member lets one table row fill both the named member and the KeypadButtons
        // entry, so the two cannot drift apart.
        QPushButton* TForm1::*member;
        const char* name;
        // Kept apart from the name because the two can differ: ButtonE shows * and ButtonF shows
        // #.
        const char* caption;
    };
    // Row by row, left to right: the order of the DTMF key indices 1..16 and of the tab stops.
    static const Key keys[16] = {
        {&TForm1::Button1, "Button1", "1"}, {&TForm1::Button2, "Button2", "2"},
        {&TForm1::Button3, "Button3", "3"}, {&TForm1::ButtonA, "ButtonA", "A"},
        {&TForm1::Button4, "Button4", "4"}, {&TForm1::Button5, "Button5", "5"},
        {&TForm1::Button6, "Button6", "6"}, {&TForm1::ButtonB, "ButtonB", "B"},
        {&TForm1::Button7, "Button7", "7"}, {&TForm1::Button8, "Button8", "8"},
        {&TForm1::Button9, "Button9", "9"}, {&TForm1::ButtonC, "ButtonC", "C"},
        {&TForm1::ButtonE, "ButtonE", "*"}, {&TForm1::Button0, "Button0", "0"},
        {&TForm1::ButtonF, "ButtonF", "#"}, {&TForm1::ButtonD, "ButtonD", "D"},
    };
    for (int i = 0; i < 16; ++i) {
        // Four columns and four rows, 32 pixels apart. For i = 6, column 2 and row 1 give x = 80
        // and y = 48: Button6, stored under index 7. The last button ends at 137, leaving a margin
        // of 16 in the 153-pixel panel.
        const QRect bounds(16 + 32 * (i % 4), 16 + 32 * (i / 4), 25, 25);
        QPushButton* button =
            MakeButton(PanelClavier, keys[i].name, QString::fromLatin1(keys[i].caption), bounds);
        this->*keys[i].member = button;
        // The array counts from 1 like the key indices, so entry 0 is not set here.
        KeypadButtons[i + 1] = button;
    }
}

void TForm1::CreateCtcssGroup() {
    // Captions, sizes and places come from the catalogue when the window is created.
    for (int n = 1; n <= 50; ++n) {
        auto* button = new QPushButton(GroupBoxCTCSS);
        // No member keeps these pointers, so the name is the link to each button. Code that looks
        // one up must build the name with the same function, as SetTabOrder does.
        button->setObjectName(CtcssButtonName(n));
        button->setAutoDefault(false);
        button->setGeometry(8, 16, 33, 25);
    }
}

void TForm1::CreatePresetGroup() {
    QWidget* g = GroupBoxDTMF;
    BitBtnCloseDTMF = MakeButton(g, "BitBtnCloseDTMF", QStringLiteral(" "), {320, 8, 25, 25});
    BitBtnCloseDTMF->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    // The button shows only an icon, so a screen reader needs this name to announce it.
    BitBtnCloseDTMF->setAccessibleName(QStringLiteral("Close presets"));

    struct Row {
        QRect check;
        QRect edit;
    };
    // A table instead of a formula, because the designed places are not quite regular: the second
    // box sits at 6, 46 rather than 8, 48, and the ninth is 17 pixels square, not 20.
    static const Row rows[10] = {
        {{8, 24, 20, 20}, {32, 24, 97, 24}},    {{6, 46, 20, 20}, {32, 48, 97, 24}},
        {{8, 72, 20, 20}, {32, 72, 97, 24}},    {{8, 96, 20, 20}, {32, 96, 97, 24}},
        {{8, 120, 20, 20}, {32, 120, 97, 24}},  {{176, 24, 20, 20}, {200, 24, 97, 24}},
        {{176, 48, 20, 20}, {200, 48, 97, 24}}, {{176, 72, 20, 20}, {200, 72, 97, 24}},
        {{176, 96, 17, 17}, {200, 96, 97, 24}}, {{176, 120, 20, 20}, {200, 120, 97, 24}},
    };
    // Presets count from 1 and the table from 0. Presets 1 to 5 fill the left column, 6 to 10 the
    // right one.
    for (int n = 1; n <= 10; ++n) {
        const Row& row = rows[n - 1];
        auto* check = new QCheckBox(g);
        check->setObjectName(PresetCheckName(n));
        check->setGeometry(row.check);
        check->setAccessibleName(QStringLiteral("Preset %1").arg(n));
        QLineEdit* edit = MakeEdit(g, "", row.edit);
        // SetTabOrder finds the field by this name, so both places must use PresetEditName with
        // the same number.
        edit->setObjectName(PresetEditName(n));
        edit->setAccessibleName(QStringLiteral("Preset %1 keys").arg(n));
    }

    // Divides the two columns: the left fields end at 32 + 97 = 129 and the right boxes start at
    // 176, so the strip from 152 to 156 touches neither.
    Panel4 = MakePanel(g, "Panel4", {152, 24, 4, 118}, QFrame::Raised, 1);
    FillWith(Panel4, ButtonFace());
    Label6 = MakeLabel(g, "Label6", QStringLiteral("Select a sequence and click button  [Sequence ]"),
                       {16, 144, 284, 16});
    Label6->setFont(ArialFont(13, false, true));
}

void TForm1::CreatePanel2() {
    QWidget* p = Panel2;
    SpinEditCorrection = MakeSpinEdit(p, "SpinEditCorrection", {16, 8, 49, 26}, -50, 50, 1, 0,
                                      QStringLiteral("Corrective Factor"));
    LabelCorrection = MakeLabel(p, "LabelCorrection", QStringLiteral("Corrective Factor"), {72, 12, 109, 16});
    // PlaybackOpened changes this caption to STOP and PlaybackClosed puts it back, so the text
    // here and the one in PlaybackClosed must stay the same.
    btnStart = MakeButton(p, "btnStart", QStringLiteral("&Start"), {192, 8, 65, 25});
    btnStart->setFont(SansSerifFont(11, true));

    // The two lamp labels share one rectangle. PlaybackOpened and PlaybackClosed show one and hide
    // the other, so the lamp seems to change in place.
    ImageLedOFF = Place(new QLabel(p), "ImageLedOFF", 272, 12, 17, 17);
    ImageLedOFF->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ImageLedOFF->setPixmap(LedPicture(false));
    ImageLedOFF->setAccessibleName(QStringLiteral("Tone off"));
    ImageLEDON = Place(new QLabel(p), "ImageLEDON", 272, 12, 17, 17);
    ImageLEDON->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ImageLEDON->setPixmap(LedPicture(true));
    ImageLEDON->setAccessibleName(QStringLiteral("Tone on"));
    // No tone plays when the window is created, so the lit lamp starts hidden and the unlit one
    // shows.
    ImageLEDON->hide();

    BitBtnStartSequence = MakeButton(p, "BitBtnStartSequence", QStringLiteral("Sequence"), {304, 8, 105, 25});
    BitBtnStartSequence->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    BitBtnStartSequence->setToolTip(QStringLiteral("Right-Click to open sequence choice."));
    BitBtnStopSequence = MakeButton(p, "BitBtnStopSequence", QStringLiteral("Sequence"), {305, 8, 105, 25});
    BitBtnStopSequence->setIcon(AbortIcon(style()));
    // This button lies over BitBtnStartSequence, shifted by one pixel. Disabled and hidden, it
    // leaves only the start button within reach at first.
    BitBtnStopSequence->setEnabled(false);
    BitBtnStopSequence->hide();

    MemoFile = Place(new QPlainTextEdit(p), "MemoFile", 520, -16, 33, 49);
    // Without wrapping, a long settings line stays on one visual line.
    MemoFile->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoFile->setAccessibleName(QStringLiteral("Settings lines"));
    MemoFile->hide();

    btnExit = MakeButton(p, "btnExit", QStringLiteral("E&xit"), {552, 8, 65, 25});
    btnExit->setFont(SansSerifFont(11, true));
}

void TForm1::SetTabOrder() {
    // Depth first, each container's children in their own tab order, as the designed window tabs.
    std::vector<QWidget*> order = {edtF1,         ButtonTone,      ButtonTone1750,
                                   SpinEditDuree, SpinEditSpacing, tkbLeftLevel,
                                   tkbRightLevel, chkLeft,         chkRight};
    // Starts at 1 because entry 0 of KeypadButtons holds no key.
    for (int k = 1; k <= 16; ++k)
        order.push_back(KeypadButtons[k]);
    order.push_back(EditDTMF);
    // findChild returns null when no child has the name, so the count and the naming function must
    // match those in CreateCtcssGroup.
    for (int n = 1; n <= 50; ++n)
        order.push_back(GroupBoxCTCSS->findChild<QWidget*>(CtcssButtonName(n)));
    order.push_back(BitBtnCloseDTMF);
    for (int n = 1; n <= 10; ++n) {
        order.push_back(GroupBoxDTMF->findChild<QWidget*>(PresetCheckName(n)));
        order.push_back(GroupBoxDTMF->findChild<QWidget*>(PresetEditName(n)));
    }
    // The casts give the list a single element type, which the loop needs. The two controls hidden
    // at creation stand last; Tab passes over hidden controls, so their places matter only once
    // they are shown.
    for (QWidget* w : {static_cast<QWidget*>(SpinEditCorrection), static_cast<QWidget*>(btnStart),
                       static_cast<QWidget*>(BitBtnStartSequence), static_cast<QWidget*>(btnExit),
                       static_cast<QWidget*>(MemoFile), static_cast<QWidget*>(BitBtnStopSequence)})
        order.push_back(w);
    // Each call puts the second control right after the first, so the pairs must run from front to
    // back: (a, b), then (b, c). The 103 controls in the list take 102 calls, hence the start at
    // 1.
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}
