// The steps of window creation that build or place controls from data: the CTCSS grid from the tone
// catalogue, the tables of numbered controls and the dB scale beside the level bars.
#include "app/MainWindow.h"

#include "tones/ToneCatalogue.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

QString MainWindow::ctcssButtonName(int n) {
    return n == 2 ? QStringLiteral("buttonCTCSS2") : QStringLiteral("ButtonCTCSS%1").arg(n);
}
QString MainWindow::presetCheckName(int n) {
    return QStringLiteral("CheckBoxDTMF%1").arg(n);
}
QString MainWindow::presetEditName(int n) {
    return QStringLiteral("EditDTMF%1").arg(n);
}

void MainWindow::fillCtcssButtons() {
    for (int n = 1; n <= kCtcssCount; ++n)
        ui_.ctcssButtons[n] = ui_.ctcssPanel->findChild<QPushButton*>(ctcssButtonName(n));
}

void MainWindow::layoutCtcssGrid() {
    // Five rows of ten in ascending frequency; each step uses the size the button has by then.
    for (int n = 1; n <= kCtcssCount; ++n) {
        QPushButton* button = ui_.ctcssButtons[n];
        button->setText(QString::fromLatin1(kCtcssCaptions[n]));
        button->setAccessibleName(tr("CTCSS %1 Hz").arg(QString::fromLatin1(kCtcssCaptions[n])));
        button->resize(33, 29);
        button->move((n - 1) % 10 * button->width() + 8, button->y());
        button->move(button->x(), (n - 1) / 10 * button->height() + 16);
    }
}

void MainWindow::fillPresetTables() {
    for (int n = 1; n <= 10; ++n) {
        ui_.presetChecks[n] = ui_.presetPanel->findChild<QCheckBox*>(presetCheckName(n));
        ui_.presetEdits[n] = ui_.presetPanel->findChild<QLineEdit*>(presetEditName(n));
    }
}

void MainWindow::createDbScale() {
    // One number every 5 dB, level with the track position; the labels lie behind the bars, so only
    // the gap between the two bars shows them: a narrow font keeps "-25" whole in that gap.
    QFont scaleFont(QStringLiteral("Liberation Sans Narrow"));
    scaleFont.setPixelSize(11);
    scaleFont.setBold(true);
    for (int i = 0; i <= 25; ++i) {
        if (i % 5 != 0) continue;
        auto* label = new QLabel(ui_.levelGroup);
        label->setText(QString::number(-i));
        label->setFont(scaleFont);
        label->move(0, label->y());
        const int top = (ui_.leftLevelSlider->height() - 27) * i / 26 + ui_.leftLevelSlider->y() + 8;
        label->move(label->x(), top);
        label->resize(ui_.levelGroup->width(), 17);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setAutoFillBackground(false);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        ui_.scaleLabels[static_cast<std::size_t>(i / 5)] = label; // coloured by applyColours()
        label->lower();
        label->show();
    }
    applyColours();
}
