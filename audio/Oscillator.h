#pragma once
// The table-lookup oscillator: a 30-bit phase accumulator per tone and channel.
#include "audio/AudioTypes.h"

#include <array>
#include <cstdint>
#include <optional>

inline constexpr std::uint32_t kPhaseMask = 0x3FFFFFFF;

enum class Channel { Left, Right };

// The phase step of `frequency` at `correction`: nearest integer to ((f × 2^30) × correction) / 44100
// in 80-bit arithmetic, low 32 bits kept. Empty when the product does not fit a 64-bit integer (or is
// not a number), so callers can refuse such a frequency instead of converting out of range.
std::optional<std::uint32_t> phaseStep(long double frequency, long double correction);

// Writes `frames` samples of one channel into every second slot of `destination`, starting at
// `firstIndex` (+1 for the right channel), reading `table` at the phase before each advance.
// A step that cannot be formed renders silence at a standing phase rather than undefined values.
void renderTone(const SineTable& table, Channel channel, AudioSample* destination, long double frequency,
                long double correction, std::uint32_t& phase, int firstIndex, int frames);

// out[i] := (a[i] >> 1) + (b[i] >> 1) for i in 0..samples-1, arithmetic shifts.
void mixDtmf(const AudioSample* a, const AudioSample* b, AudioSample* out, int samples);

// A table of whole frames: entry i holds left[i] and right[i] as a chunk holds a frame (left first),
// so that a tone whose channels share a phase costs one table read and one store per frame.
using StereoTable = std::array<std::uint32_t, kSineTableEntries>;

// entry i := {left[i] >> shift, right[i] >> shift}, arithmetic shifts (1 gives the halves of a DTMF mix).
void buildStereoTable(const SineTable& left, const SineTable& right, int shift, StereoTable& stereo);

// Both channels of a single tone whose channels share `phase`, from buildStereoTable(left, right, 0):
// exactly what renderTone produces on each channel.
void renderStereoFrames(const StereoTable& table, AudioSample* destination, long double frequency,
                        long double correction, std::uint32_t& phase, int frames);

// A DTMF pair mixed straight into `destination`, each tone's channels sharing a phase, from the halved
// tables buildStereoTable(left, right, 1) and buildStereoTable(left_bis, right_bis, 1): exactly what four
// renderTone calls and mixDtmf produce.
void renderDtmfFrames(const StereoTable& half, const StereoTable& halfBis, AudioSample* destination,
                      long double frequency, long double frequencyBis, long double correction,
                      std::uint32_t& phase, std::uint32_t& phaseBis, int frames);
