#pragma once
// The signal path of one playback: four level-scaled sine tables, four phase accumulators, the
// frequencies latched at the start of playback and the chunk renderer. The output engine and the
// command-line renderer both drive this class, so what is written to a file is what is played.
#include "audio/AudioTypes.h"
#include "audio/DcsWaveform.h"
#include "audio/Oscillator.h"
#include "tones/SelcallCall.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>
#include <optional>

class SignalGenerator {
public:
    // One tone of a five-tone call and the frame, counted from the call's start, where it ends. The
    // ends are counted from the start so that tones of a fractional number of frames (33 ms) do not
    // make the call drift: the call lasts its tones' total length to the frame.
    struct CallTone {
        double frequency = 0.0;
        std::int64_t endFrame = 0;
    };
    // The call's tones at `sampleRate` frames per second (the render tool writes other rates too).
    static std::vector<CallTone> callOf(const std::vector<SelcallTone>& tones, std::int64_t sampleRate = kSampleRate);
    static std::int64_t callLengthFrames(const std::vector<CallTone>& call) {
        return call.empty() ? 0 : call.back().endFrame;
    }

    struct Allocation {
        bool tables = true;     // leftTable and rightTable
        bool secondTables = true; // the two tables of a DTMF pair's high tone
        bool scratch = true;    // the two scratch buffers of the DTMF mix
    };
    // Takes the tables and scratch buffers once (zero-filled) and marks the tables out of date.
    Allocation allocate();
    void release();

    // Copies `source`'s four tables (and what they were made for) instead of making them anew: making them
    // takes milliseconds, a copy microseconds. Tables `source` has not made are made here.
    void copyTablesFrom(const SignalGenerator& source);

    void ensureLeftTable();
    void ensureRightTable();
    void ensureLeftSecondTable();
    void ensureRightSecondTable();

    // Makes the needed tables valid, latches the frequencies and the kind of tone (single or DTMF
    // pair) for this playback, and returns the chunk length in bytes.
    std::uint32_t prepareOutput(int dtmfKeyIndex);
    // Renders `bytes` bytes (whole frames) of the latched tone into `out`, continuing the phases. A call
    // plays its tones one after the other, each from the phase where the one before it ended, then silence.
    void renderChunk(AudioSample* out, std::uint32_t bytes);
    void resetPhases() { leftPhase = rightPhase = leftSecondPhase = rightSecondPhase = 0; }

    // Everything renderChunk moves on, so that rendering can go back to an earlier moment of the latched
    // signal and render the same frames again from there.
    struct Position {
        std::uint32_t leftPhase = 0, rightPhase = 0, leftSecondPhase = 0, rightSecondPhase = 0;
        double playingFrequency = 0.0;
        std::size_t callIndex = 0;
        std::int64_t callFrame = 0, playbackFrame = 0;
        DcsWaveform dcsWaveform;
        long double correctionFactor = 1.0L;
    };
    Position position() const;
    void setPosition(const Position& position);
    // The latched signal's soft rise is still under way.
    bool rising() const { return playbackFrame_ < playingRiseFrames_; }

    std::unique_ptr<SineTable> leftTable, rightTable, leftSecondTable, rightSecondTable;
    bool leftTableValid = false, rightTableValid = false;
    bool leftSecondTableValid = false, rightSecondTableValid = false;
    double leftTableAmplitude = -1.0, rightTableAmplitude = -1.0;

    // Inputs from the level controls: linear factors, 0 for a channel switched off.
    double leftAmplitude = 0.0, rightAmplitude = 0.0;
    // 1 + correction/1000; read afresh for every channel of every chunk.
    long double correctionFactor = 1.0L;

    std::uint32_t leftPhase = 0, rightPhase = 0, leftSecondPhase = 0, rightSecondPhase = 0;
    double frequency = 0.0, secondFrequency = 0.0; // chosen when a tone starts
    double playingFrequency = 0.0, playingSecondFrequency = 0.0;       // rendered in the current playback
    std::int32_t chunkMs = 250;
    bool dtmfPair = false; // latched by prepareOutput: what renderChunk renders in this playback
    // A five-tone call to play instead of `frequency`; empty for a tone or a DTMF pair. Latched by
    // prepareOutput like the frequencies.
    std::vector<CallTone> callTones;
    // Soft edges: the frames of the raised-cosine rise at each playback's start (0: none). The fall
    // at its end is the playback's (PlaybackLevels::fallFrames).
    int riseFrames = 0;

    // DCS: the codeword chosen when a tone starts (empty for a tone), latched by prepareOutput with the levels;
    // while one is latched, renderChunk sends its bit stream instead of a tone.
    std::optional<std::uint32_t> dcsCodeword, playingDcsCodeword;
    DcsWaveform dcsWaveform;

    std::unique_ptr<ChunkBuffer> firstMixBuffer, secondMixBuffer;

    // Whole-frame copies of the tables in use, made by prepareOutput so that rendering reads one entry
    // per frame and tone; without them (allocation failed) the tables are read channel by channel.
    std::unique_ptr<StereoTable> stereoTable, stereoHalfTable, secondStereoHalfTable;
    // Both tones of the pair read stereoHalfTable (their tables are equal, as they are at one level).
    bool stereoHalfShared = false;

private:
    void renderSingle(AudioSample* out, int frames);
    void renderCall(AudioSample* out, int frames);
    void renderUnshaped(AudioSample* out, int frames);

    std::vector<CallTone> playingCall_; // room for the longest call is taken once, by allocate()
    std::size_t callIndex_ = 0;          // the call's tone playing
    std::int64_t callFrame_ = 0;         // frames of the call rendered
    std::int64_t playbackFrame_ = 0;     // frames of this playback rendered
    int playingRiseFrames_ = 0;
};
