// The Sound card menu: the outputs as the sound system lists them each time the menu opens, the chosen
// one checked, and the choice handed on only while nothing is on the air, so that a tone or a whole
// sequence ends on the card it began on.
#include "app/MainWindow.h"

#include "audio/device/SoundCards.h"
#include "session/ToneSession.h"
#include "session/UserMessages.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include <algorithm>

namespace {
// A name as a menu shows it: a single "&" would mark the next letter as the item's mnemonic.
QString menuText(QString name) { return name.replace(u'&', QStringLiteral("&&")); }

bool isListed(const QList<SoundCard>& cards, const QString& name) {
    return std::any_of(cards.begin(), cards.end(), [&](const SoundCard& card) { return card.name == name; });
}
} // namespace

void MainWindow::connectSoundCardMenu() {
    connect(ui_.soundCardMenu, &QMenu::aboutToShow, this, [this] { fillSoundCardMenu(); });
    connect(ui_.soundCardGroup, &QActionGroup::triggered, this,
            [this](QAction* action) { chooseSoundCard(action->data().toString()); });
    connect(&session_, &ToneSession::onAirChanged, this, [this](bool onAir) {
        if (!onAir && soundCardPending_) applySoundCard();
    });
}

// "Default output", then every output by name, the chosen one checked; a chosen name the sound system
// does not list shows as not found (checked: it is still the choice, and saved as such).
void MainWindow::fillSoundCardMenu() {
    const QList<QAction*> entries = ui_.soundCardMenu->actions();
    for (qsizetype i = entries.indexOf(ui_.soundCardSeparator) + 1; i < entries.size(); ++i) delete entries[i];

    const QList<SoundCard> cards = soundCards_.outputs();
    // The card that was missing at start-up is there now: the tones go to it again.
    if (outputDeviceMissing_ && isListed(cards, outputDevice_)) {
        outputDeviceMissing_ = false;
        applySoundCard();
    }
    bool checked = outputDevice_.isEmpty();
    ui_.defaultOutputAction->setChecked(checked);
    auto addEntry = [&](const QString& text, const QString& name, const char* objectName) {
        QAction* entry = ui_.soundCardMenu->addAction(menuText(text));
        entry->setObjectName(QString::fromLatin1(objectName));
        entry->setCheckable(true);
        entry->setData(name);
        ui_.soundCardGroup->addAction(entry);
        if (!checked && name == outputDevice_) { // two cards of one name: the first is the one that plays
            entry->setChecked(true);
            checked = true;
        }
    };
    for (const SoundCard& card : cards) addEntry(card.name, card.name, "MenuSoundCardOutput");
    if (!checked) addEntry(tr("%1 (not found)").arg(outputDevice_), outputDevice_, "MenuSoundCardMissing");
    ui_.soundCardSeparator->setVisible(ui_.soundCardMenu->actions().last() != ui_.soundCardSeparator);
}

void MainWindow::chooseSoundCard(const QString& name) {
    if (name == outputDevice_) return; // also the missing card picked again: the default goes on playing
    outputDevice_ = name;
    outputDeviceMissing_ = false;
    applySoundCard();
}

// A choice made on the air waits for the end of the transmission (session/ToneSession.h, onAir).
void MainWindow::applySoundCard() {
    soundCardPending_ = session_.onAir();
    if (!soundCardPending_) soundCards_.use(outputDeviceMissing_ ? QString() : outputDevice_);
}

// After the settings are read: a saved card that is not there leaves the default output playing, and
// the user is told once. The name stays the choice, and is saved, until the user picks another.
void MainWindow::checkSavedSoundCard() {
    if (outputDevice_.isEmpty() || isListed(soundCards_.outputs(), outputDevice_)) return;
    outputDeviceMissing_ = true;
    applySoundCard();
    messages_.warning(tr("The sound card \"%1\" was not found. The default output plays instead.").arg(outputDevice_));
}
