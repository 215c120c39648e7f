#pragma once
// What the user chose to play: the free tone, the 1750 Hz burst, a CTCSS tone, a DTMF key or the
// five-tone call (its standard and digits are the session's).
#include "tones/ToneCatalogue.h"

struct ToneSelection {
    enum class Kind { FreeTone, Burst, Ctcss, DtmfKey, Selcall };
    Kind kind = Kind::FreeTone;
    int index = 0; // the CTCSS tone 1..50 or the DTMF key 1..16; 0 for the others

    static ToneSelection freeTone() { return {Kind::FreeTone, 0}; }
    static ToneSelection burst() { return {Kind::Burst, 0}; }
    static ToneSelection ctcss(int n) { return {Kind::Ctcss, n}; }
    static ToneSelection dtmfKey(int k) { return {Kind::DtmfKey, k}; }
    static ToneSelection selcall() { return {Kind::Selcall, 0}; }

    // The catalogue's tone type of a single tone: 0 the free tone, 1..50 a CTCSS tone, the burst.
    int toneType() const {
        switch (kind) {
        case Kind::Burst:
            return kToneBurst;
        case Kind::Ctcss:
            return index;
        default:
            return 0;
        }
    }
    int dtmfKeyIndex() const { return kind == Kind::DtmfKey ? index : 0; }

    friend bool operator==(const ToneSelection&, const ToneSelection&) = default;
};
