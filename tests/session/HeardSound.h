#pragma once
// What the session tests hold the pulled sound against: a signal as the generator alone renders it from its
// first sample, and where the sound in a stretch of samples begins and ends.
#include "audio/AudioTypes.h"
#include "audio/SignalGenerator.h"
#include "audio/engine/Playback.h"
#include "tests/support/ReferenceSound.h"
#include "tones/LevelToAmplitude.h"
#include "tones/ToneCatalogue.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <vector>

inline PlaybackLevels levelsAt(int leftDb, int rightDb, bool leftOn = true, bool rightOn = true) {
    PlaybackLevels levels;
    levels.leftAmplitude = leftOn ? static_cast<double>(levelToAmplitude(leftDb)) : 0.0;
    levels.rightAmplitude = rightOn ? static_cast<double>(levelToAmplitude(rightDb)) : 0.0;
    return levels;
}

inline PlaybackLevels levelsAt(int db) {
    return levelsAt(db, db);
}

inline PlaybackStep toneStep(double frequency) {
    PlaybackStep step;
    step.frequency = frequency;
    return step;
}

inline PlaybackStep dtmfStep(int key) {
    PlaybackStep step;
    step.frequency = kDtmfPairs[key].low;
    step.secondFrequency = kDtmfPairs[key].high;
    step.dtmfKey = key;
    return step;
}

// The frames [from, from + count) of `sound` (fewer when it ends before).
inline std::vector<AudioSample> framesOf(const std::vector<AudioSample>& sound, std::int64_t from,
                                         std::int64_t count) {
    const auto begin = std::min(sound.size(), static_cast<std::size_t>(from) * kChannels);
    const auto end = std::min(sound.size(), begin + static_cast<std::size_t>(count) * kChannels);
    return {sound.begin() + static_cast<std::ptrdiff_t>(begin),
            sound.begin() + static_cast<std::ptrdiff_t>(end)};
}

// Empty when `heard` is `expected`; otherwise the first frame where they differ.
inline QString difference(const std::vector<AudioSample>& heard, const std::vector<AudioSample>& expected) {
    if (heard.size() != expected.size())
        return QStringLiteral("%1 frames heard, %2 expected")
            .arg(heard.size() / kChannels)
            .arg(expected.size() / kChannels);
    const auto parted = std::mismatch(heard.begin(), heard.end(), expected.begin());
    if (parted.first == heard.end()) return {};
    const auto frame = (parted.first - heard.begin()) / kChannels;
    return QStringLiteral("frame %1: %2|%3 heard, %4|%5 expected")
        .arg(frame)
        .arg(heard[frame * kChannels])
        .arg(heard[frame * kChannels + 1])
        .arg(expected[frame * kChannels])
        .arg(expected[frame * kChannels + 1]);
}

inline bool soundsAt(const std::vector<AudioSample>& sound, std::size_t frame) {
    return sound[frame * kChannels] != 0 || sound[frame * kChannels + 1] != 0;
}

// The first frame of `sound` that is not silent; -1 when all are.
inline std::int64_t firstSoundingFrame(const std::vector<AudioSample>& sound) {
    for (std::size_t frame = 0; frame < sound.size() / kChannels; ++frame)
        if (soundsAt(sound, frame)) return static_cast<std::int64_t>(frame);
    return -1;
}

// The frame after the last one of `sound` that is not silent; 0 when all are.
inline std::int64_t soundEndFrame(const std::vector<AudioSample>& sound) {
    for (std::size_t frame = sound.size() / kChannels; frame > 0; --frame)
        if (soundsAt(sound, frame - 1)) return static_cast<std::int64_t>(frame);
    return 0;
}

inline AudioSample peakOf(const std::vector<AudioSample>& sound, int channel) {
    AudioSample peak = 0;
    for (std::size_t i = static_cast<std::size_t>(channel); i < sound.size(); i += kChannels)
        peak = std::max<AudioSample>(peak, static_cast<AudioSample>(std::abs(sound[i])));
    return peak;
}
