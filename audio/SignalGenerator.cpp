/*
 * Renders a playback chunk by chunk as a DCS codeword, a tone call, a DTMF pair or a single tone,
 * the first of these that is set. allocate() must come first; prepareOutput() then copies the
 * settings into playing fields and readies the tables, and each renderChunk() goes on from the
 * phases and frame counters the last one left. Those counters, with the waveform and the
 * correction, form the Position that can be read out and put back. A tone whose tables are absent
 * renders as silence.
 */
#include "audio/SignalGenerator.h"

#include "audio/Oscillator.h"
#include "audio/SineTables.h"
#include "audio/SoftEdges.h"

#include <algorithm>
#include <new>

namespace {
template <typename T> std::unique_ptr<T> takeZeroed() {
    // A failed allocation gives null instead of an exception, and the braces zero the memory, so a
    // table read before it is built is silent.
    return std::unique_ptr<T>(new (std::nothrow) T{});
}
} // namespace

// Reports tables, second tables and scratch buffers separately. The stereo tables are left out of
// the result because rendering can do without them: it falls back to one renderTone() per channel.
SignalGenerator::Allocation SignalGenerator::allocate() {
    Allocation result;
    leftTable = takeZeroed<SineTable>();
    rightTable = takeZeroed<SineTable>();
    leftSecondTable = takeZeroed<SineTable>();
    rightSecondTable = takeZeroed<SineTable>();
    result.tables = leftTable && rightTable;
    result.secondTables = leftSecondTable && rightSecondTable;
    firstMixBuffer = takeZeroed<ChunkBuffer>();
    secondMixBuffer = takeZeroed<ChunkBuffer>();
    result.scratch = firstMixBuffer && secondMixBuffer;
    stereoTable = takeZeroed<StereoTable>();
    stereoHalfTable = takeZeroed<StereoTable>();
    secondStereoHalfTable = takeZeroed<StereoTable>();
    // Fresh tables hold zeros, so flags left from an earlier allocation must go, or ensure() would
    // take the silence for finished tables.
    leftTableValid = rightTableValid = false;
    leftSecondTableValid = rightSecondTableValid = false;
    leftTableAmplitude = rightTableAmplitude = -1.0;
    // Room taken now lets prepareOutput() copy a call of up to this many tones without allocating.
    playingCall_.reserve(kSelcallMaxDigits);
    return result;
}

void SignalGenerator::release() {
    leftTable.reset();
    rightTable.reset();
    leftSecondTable.reset();
    rightSecondTable.reset();
    firstMixBuffer.reset();
    secondMixBuffer.reset();
    stereoTable.reset();
    stereoHalfTable.reset();
    secondStereoHalfTable.reset();
}

namespace {
// Builds a table once. The amplitude is not compared here, so a new level takes effect only after
// `valid` has been cleared. A null table is marked valid as well; the code that reads tables tests
// the pointers itself.
void ensure(bool& valid, const std::unique_ptr<SineTable>& table, double amplitude, double& present) {
    if (valid) return;
    if (table) buildSineTable(table.get(), amplitude);
    present = amplitude;
    valid = true;
}
} // namespace

// Spares building tables that another generator already holds at this generator's levels. A table
// that does not qualify is left as it was, for the ensure functions to build when needed.
void SignalGenerator::copyTablesFrom(const SignalGenerator& source) {
    const auto copy = [](const std::unique_ptr<SineTable>& from, bool fromValid, double fromAmplitude,
                         std::unique_ptr<SineTable>& to, bool& valid, double amplitude, double& present) {
        if (!fromValid || fromAmplitude != amplitude || !from || !to) return;
        *to = *from;
        valid = true;
        present = amplitude;
    };
    copy(source.leftTable, source.leftTableValid, source.leftTableAmplitude, leftTable, leftTableValid, leftAmplitude,
         leftTableAmplitude);
    copy(source.rightTable, source.rightTableValid, source.rightTableAmplitude, rightTable, rightTableValid,
         rightAmplitude, rightTableAmplitude);
    // The second tables have no amplitude field of their own: they are checked against, and
    // recorded in, their channel's.
    copy(source.leftSecondTable, source.leftSecondTableValid, source.leftTableAmplitude, leftSecondTable,
         leftSecondTableValid, leftAmplitude, leftTableAmplitude);
    copy(source.rightSecondTable, source.rightSecondTableValid, source.rightTableAmplitude, rightSecondTable,
         rightSecondTableValid, rightAmplitude, rightTableAmplitude);
}

void SignalGenerator::ensureLeftTable() {
    ensure(leftTableValid, leftTable, leftAmplitude, leftTableAmplitude);
}
void SignalGenerator::ensureRightTable() {
    ensure(rightTableValid, rightTable, rightAmplitude, rightTableAmplitude);
}
void SignalGenerator::ensureLeftSecondTable() {
    ensure(leftSecondTableValid, leftSecondTable, leftAmplitude, leftTableAmplitude);
}
void SignalGenerator::ensureRightSecondTable() {
    ensure(rightSecondTableValid, rightSecondTable, rightAmplitude, rightTableAmplitude);
}

// Fixes what the playback will use, so later changes to the frequencies, the call or the rise wait
// for the next one; the correction factor is not copied and acts from the next chunk. The tone
// phases are not reset. Returns the byte length of one chunk.
std::uint32_t SignalGenerator::prepareOutput(int dtmfKeyIndex) {
    playingDcsCodeword = dcsCodeword;
    if (playingDcsCodeword) dcsWaveform.start(*playingDcsCodeword, leftAmplitude, rightAmplitude); // from bit 0
    dtmfPair = dtmfKeyIndex != 0;
    ensureLeftTable();
    ensureRightTable();
    if (dtmfPair) {
        ensureLeftSecondTable();
        ensureRightSecondTable();
    }
    playingFrequency = frequency;
    if (dtmfPair) playingSecondFrequency = secondFrequency;
    playingCall_.assign(callTones.begin(), callTones.end());
    callIndex_ = 0;
    callFrame_ = 0;
    playbackFrame_ = 0;
    playingRiseFrames_ = riseFrames;
    if (!playingCall_.empty()) playingFrequency = playingCall_.front().frequency;
    // The tables stay as they are for the whole playback: their frame copies are made once here.
    if (leftTable && rightTable) {
        if (!dtmfPair && stereoTable) buildStereoTable(*leftTable, *rightTable, 0, *stereoTable);
        if (dtmfPair && stereoHalfTable && secondStereoHalfTable && leftSecondTable && rightSecondTable) {
            // Halving before the sum keeps it within 16 bits: 32767 becomes 16383, two of which
            // make 32766, and -32767 becomes -16384, two of which make exactly -32768.
            buildStereoTable(*leftTable, *rightTable, 1, *stereoHalfTable);
            // One table read twice stays in cache better than two equal ones.
            stereoHalfShared = *leftSecondTable == *leftTable && *rightSecondTable == *rightTable;
            if (!stereoHalfShared)
                buildStereoTable(*leftSecondTable, *rightSecondTable, 1, *secondStereoHalfTable);
        }
    }
    return chunkBytes(chunkMs);
}

// The values are matched by place, so their order must follow the members of Position.
SignalGenerator::Position SignalGenerator::position() const {
    return {leftPhase,  rightPhase,    leftSecondPhase, rightSecondPhase, playingFrequency,
            callIndex_, callFrame_, playbackFrame_,  dcsWaveform,      correctionFactor};
}

// Belongs after prepareOutput(), which would zero the counters and restart the waveform. The
// call's tones, the second frequency and the tables are not part of a position, so they must
// already be those it was taken with.
void SignalGenerator::setPosition(const Position& position) {
    leftPhase = position.leftPhase;
    rightPhase = position.rightPhase;
    leftSecondPhase = position.leftSecondPhase;
    rightSecondPhase = position.rightSecondPhase;
    playingFrequency = position.playingFrequency;
    callIndex_ = position.callIndex;
    callFrame_ = position.callFrame;
    playbackFrame_ = position.playbackFrame;
    dcsWaveform = position.dcsWaveform;
    correctionFactor = position.correctionFactor;
}

void SignalGenerator::renderChunk(AudioSample* out, std::uint32_t bytes) {
    // Never more than a chunk buffer (and so a scratch buffer) holds.
    const int frames = static_cast<int>(std::min<std::uint32_t>(bytes / kBytesPerFrame, kBufferSamples / kChannels));
    renderUnshaped(out, frames);
    // The rise may span chunks: with 15000 rise frames and chunks of 11025, the first chunk is
    // shaped whole and the second for its first 3975 frames. The counter moves on only afterwards,
    // since it tells shapeEdge() where in the rise this chunk begins.
    if (playbackFrame_ < playingRiseFrames_)
        shapeEdge(out, static_cast<int>(std::min<std::int64_t>(frames, playingRiseFrames_ - playbackFrame_)),
                  playbackFrame_, 1, playingRiseFrames_);
    playbackFrame_ += frames;
}

void SignalGenerator::renderUnshaped(AudioSample* out, int frames) {
    const int samples = frames * kChannels;
    // The waveform needs no sine table and leaves the tone phases alone.
    if (playingDcsCodeword) {
        dcsWaveform.render(out, frames, correctionFactor);
        return;
    }
    const bool haveMain = leftTable && rightTable;
    if (!playingCall_.empty()) {
        renderCall(out, frames);
        return;
    }
    if (!dtmfPair) {
        renderSingle(out, frames);
        return;
    }
    if (!haveMain || !leftSecondTable || !rightSecondTable || !firstMixBuffer || !secondMixBuffer) {
        std::fill_n(out, samples, AudioSample{0});
        return;
    }
    // One phase can serve both channels only while theirs agree. Both advance by the same step, so
    // equal phases stay equal; unequal ones take the path through the scratch buffers.
    if (leftPhase == rightPhase && leftSecondPhase == rightSecondPhase && stereoHalfTable && secondStereoHalfTable) {
        // Both tones and both channels in one pass; the scratch buffers are not needed.
        renderDtmfFrames(*stereoHalfTable, stereoHalfShared ? *stereoHalfTable : *secondStereoHalfTable, out, playingFrequency,
                         playingSecondFrequency, correctionFactor, leftPhase, leftSecondPhase, frames);
        // Only the left phases were advanced; without this copy the channels would differ at the
        // next chunk.
        rightPhase = leftPhase;
        rightSecondPhase = leftSecondPhase;
        return;
    }
    AudioSample* a = firstMixBuffer->data();
    AudioSample* b = secondMixBuffer->data();
    // Each call fills every second slot, so two calls make one interleaved tone: the first tone in
    // a, the second in b.
    renderTone(*leftTable, Channel::Left, a, playingFrequency, correctionFactor, leftPhase, 0, frames);
    renderTone(*rightTable, Channel::Right, a, playingFrequency, correctionFactor, rightPhase, 0, frames);
    renderTone(*leftSecondTable, Channel::Left, b, playingSecondFrequency, correctionFactor, leftSecondPhase, 0, frames);
    renderTone(*rightSecondTable, Channel::Right, b, playingSecondFrequency, correctionFactor, rightSecondPhase, 0, frames);
    mixDtmf(a, b, out, samples);
}

// Advances both phases by `frames`, which lets renderCall() use it for part of a chunk and carry
// on from there.
void SignalGenerator::renderSingle(AudioSample* out, int frames) {
    if (!leftTable || !rightTable) {
        std::fill_n(out, frames * kChannels, AudioSample{0});
        return;
    }
    if (leftPhase == rightPhase && stereoTable) {
        renderStereoFrames(*stereoTable, out, playingFrequency, correctionFactor, leftPhase, frames);
        rightPhase = leftPhase;
    } else {
        renderTone(*leftTable, Channel::Left, out, playingFrequency, correctionFactor, leftPhase, 0, frames);
        renderTone(*rightTable, Channel::Right, out, playingFrequency, correctionFactor, rightPhase, 0, frames);
    }
}

// Splits the chunk where tones end. With three tones of 100 ms at 44100 Hz, ending at frames 4410,
// 8820 and 13230, a first chunk of 11025 frames is rendered as 4410, 4410 and 2205; the next chunk
// resumes inside the third tone.
void SignalGenerator::renderCall(AudioSample* out, int frames) {
    while (frames > 0) {
        if (callIndex_ >= playingCall_.size()) {
            std::fill_n(out, frames * kChannels, AudioSample{0}); // the call is over: silence until the stop
            callFrame_ += frames;
            return;
        }
        const CallTone& tone = playingCall_[callIndex_];
        // A tone that ends where the one before it did gives a part of 0 frames and is passed over
        // by the index step below.
        const int part = static_cast<int>(std::min<std::int64_t>(frames, tone.endFrame - callFrame_));
        playingFrequency = tone.frequency;
        renderSingle(out, part);
        out += part * kChannels;
        frames -= part;
        callFrame_ += part;
        // The next tone goes on from the phase this one ended at, as hardware encoders do: a jump back to
        // phase 0 would splatter across the band.
        if (callFrame_ >= tone.endFrame) ++callIndex_;
    }
}

// Stores where each tone ends, counted from the start of the call, so rounding does not add up:
// four tones of 33 ms (1455.3 frames each) end at frame 5821, where four separately truncated
// lengths would reach only 5820. No tones give an empty call, which prepareOutput() and the
// renderer treat as no call.
std::vector<SignalGenerator::CallTone> SignalGenerator::callOf(const std::vector<SelcallTone>& tones,
                                                               std::int64_t sampleRate) {
    std::vector<CallTone> call;
    call.reserve(tones.size());
    std::int64_t ms = 0;
    for (const SelcallTone& tone : tones) {
        ms += tone.durationMs;
        call.push_back({tone.frequency, ms * sampleRate / 1000}); // the fraction of a frame carried on
    }
    return call;
}
