/*
 * Renders a sub-tone into a scratch buffer and sums it into the signal already in the output.
 * prepare sets ready_ last, so after an empty choice or a failed allocation addTo returns at once.
 * The phases and the DCS state carry over between addTo calls; turnOff only changes that state,
 * and the next addTo renders accordingly.
 */
#include "audio/SubTone.h"

#include "audio/Oscillator.h"
#include "audio/SineTables.h"

#include <algorithm>
#include <new>

bool SubTone::prepare(const SubToneChoice& choice, double leftAmplitude, double rightAmplitude) {
    choice_ = choice;
    ready_ = false;
    turnedOff_ = false;
    leftPhase_ = rightPhase_ = 0;
    if (!choice.any()) return true;
    leftTable_.reset(new (std::nothrow) SineTable{});
    rightTable_.reset(new (std::nothrow) SineTable{});
    scratch_.reset(new (std::nothrow) ChunkBuffer{});
    if (!leftTable_ || !rightTable_ || !scratch_) return false;
    // A DCS code's turn-off is a sine too, at the code's level.
    buildSineTable(leftTable_.get(), leftAmplitude);
    buildSineTable(rightTable_.get(), rightAmplitude);
    if (choice.dcsCodeword) dcs_.start(*choice.dcsCodeword, leftAmplitude, rightAmplitude);
    ready_ = true;
    return true;
}

void SubTone::turnOff() {
    // A second half turn would bring the CTCSS phase back to where it was, undoing the reversal.
    if (turnedOff_) return;
    turnedOff_ = true;
    if (choice_.dcsCodeword) {
        leftPhase_ = rightPhase_ = 0;
        return;
    }
    constexpr std::uint32_t kHalfTurn = (kPhaseMask + 1) / 2;
    leftPhase_ = (leftPhase_ + kHalfTurn) & kPhaseMask;
    rightPhase_ = (rightPhase_ + kHalfTurn) & kPhaseMask;
}

void SubTone::addTo(AudioSample* out, int frames, long double correction) {
    if (!ready_) return;
    // The scratch buffer holds no more than this; frames beyond it keep the signal without a
    // sub-tone.
    frames = std::min(frames, kBufferSamples / kChannels);
    AudioSample* sub = scratch_->data();
    if (choice_.dcsCodeword && !turnedOff_) {
        dcs_.render(sub, frames, correction);
    } else {
        // The tables hold one sine period whatever the frequency, so the turn-off tone needs no
        // new ones.
        const double hz = choice_.dcsCodeword ? kDcsTurnOffHz : choice_.ctcssHz;
        renderTone(*leftTable_, Channel::Left, sub, hz, correction, leftPhase_, 0, frames);
        renderTone(*rightTable_, Channel::Right, sub, hz, correction, rightPhase_, 0, frames);
    }
    // The levels were chosen so that the sum stays within full scale (SubToneMix); the clamp only guards it.
    for (int i = 0; i < frames * kChannels; ++i)
        out[i] = static_cast<AudioSample>(std::clamp(out[i] + sub[i], -32767, 32767));
}
