#pragma once
// What the user chose to play: the free tone, the 1750 Hz burst, a CTCSS tone, a DCS code, a DTMF key
// or the five-tone call (its standard and digits are the session's).
#include "tones/ToneCatalogue.h"

struct ToneSelection {
    enum class Kind { FreeTone, Burst, Ctcss, DtmfKey, Selcall, Dcs };
    Kind kind = Kind::FreeTone;
    int index = 0; // the CTCSS tone 1..50, the DTMF key 1..16 or the DCS code (23 for 023); 0 for the others
    bool inverted = false; // a DCS code's polarity

    static ToneSelection freeTone() { return {Kind::FreeTone, 0}; }
    static ToneSelection burst() { return {Kind::Burst, 0}; }
    static ToneSelection ctcss(int n) { return {Kind::Ctcss, n}; }
    static ToneSelection dtmfKey(int k) { return {Kind::DtmfKey, k}; }
    static ToneSelection selcall() { return {Kind::Selcall, 0}; }
    static ToneSelection dcs(int code, bool inverted) { return {Kind::Dcs, code, inverted}; }

    // The catalogue's tone type of a single tone: 0 the free tone, 1..50 a CTCSS tone, the burst. A DCS code
    // has none: its codeword is resolved apart (dcsCodeword).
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
