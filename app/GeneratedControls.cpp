// The steps of window creation that build or place controls from data: the CTCSS grid from the tone
// catalogue, the tables of numbered controls and the dB scale beside the level bars.
#include "app/MainForm.h"

#include "control/ToneCatalogue.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

QString TForm1::CtcssButtonName(int n) {
    return n == 2 ? QStringLiteral("buttonCTCSS2") : QStringLiteral("ButtonCTCSS%1").arg(n);
}
QString TForm1::PresetCheckName(int n) {
    return QStringLiteral("CheckBoxDTMF%1").arg(n);
}
QString TForm1::PresetEditName(int n) {
    return QStringLiteral("EditDTMF%1").arg(n);
}

void TForm1::FillCtcssButtons() {
    for (int n = 1; n <= kCtcssCount; ++n)
        CtcssButtons[n] = GroupBoxCTCSS->findChild<QPushButton*>(CtcssButtonName(n));
}

void TForm1::LayoutCtcssGrid() {
    // Five rows of ten in ascending frequency; each step uses the size the button has by then.
    for (int n = 1; n <= kCtcssCount; ++n) {
        QPushButton* button = CtcssButtons[n];
        button->setText(QString::fromLatin1(CtcssCaptions[n]));
        button->resize(33, 29);
        button->move((n - 1) % 10 * button->width() + 8, button->y());
        button->move(button->x(), (n - 1) / 10 * button->height() + 16);
    }
}

void TForm1::FillPresetTables() {
    for (int n = 1; n <= 10; ++n) {
        PresetChecks[n] = GroupBoxDTMF->findChild<QCheckBox*>(PresetCheckName(n));
        PresetEdits[n] = GroupBoxDTMF->findChild<QLineEdit*>(PresetEditName(n));
    }
}

void TForm1::CreateDbScale() {
    // One number every 5 dB, level with the track position; the labels lie behind the bars, so only
    // the gap between the two bars shows them.
    for (int i = 0; i <= 25; ++i) {
        if (i % 5 != 0) continue;
        auto* label = new QLabel(GroupBoxVolume);
        label->setText(QString::number(-i));
        label->move(0, label->y());
        const int top = (tkbLeftLevel->height() - 27) * i / 26 + tkbLeftLevel->y() + 8;
        label->move(label->x(), top);
        label->resize(GroupBoxVolume->width(), 17);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setAutoFillBackground(false);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        QPalette palette = label->palette();
        const QColor colour = i <= 5 ? QColor(255, 0, 0) : i <= 10 ? QColor(255, 255, 0) : QColor(0, 128, 0);
        palette.setColor(QPalette::WindowText, colour);
        label->setPalette(palette);
        label->lower();
        label->show();
    }
}
