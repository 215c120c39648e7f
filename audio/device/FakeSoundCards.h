#pragma once
// Sound cards for tests: the outputs are whatever the test puts in `present`, and every choice is
// recorded.
#include "audio/device/SoundCards.h"

#include <QStringList>

class FakeSoundCards final : public SoundCards {
public:
    QList<SoundCard> present; // what outputs() answers, in this order
    QStringList used;         // every name handed to use(), in order
    int listings = 0;         // calls of outputs()

    QList<SoundCard> outputs() override {
        ++listings;
        return present;
    }
    void use(const QString& name) override { used << name; }
    // Where the next playback goes: the last choice; empty (the default output) when none was made.
    QString current() const { return used.isEmpty() ? QString() : used.last(); }
};
