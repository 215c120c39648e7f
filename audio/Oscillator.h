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
std::optional<std::uint32_t> PhaseStep(long double frequency, long double correction);

// Writes `frames` samples of one channel into every second slot of `destination`, starting at
// `first_index` (+1 for the right channel), reading `table` at the phase before each advance.
// A step that cannot be formed renders silence at a standing phase rather than undefined values.
void RenderTone(const TSineTable& table, Channel channel, audio_sample* destination, long double frequency,
                long double correction, std::uint32_t& phase, int first_index, int frames);

// out[i] := (a[i] >> 1) + (b[i] >> 1) for i in 0..samples-1, arithmetic shifts.
void MixDtmf(const audio_sample* a, const audio_sample* b, audio_sample* out, int samples);

// A table of whole frames: entry i holds left[i] and right[i] as a chunk holds a frame (left first),
// so that a tone whose channels share a phase costs one table read and one store per frame.
using TStereoTable = std::array<std::uint32_t, kSineTableEntries>;

// entry i := {left[i] >> shift, right[i] >> shift}, arithmetic shifts (1 gives the halves of a DTMF mix).
void BuildStereoTable(const TSineTable& left, const TSineTable& right, int shift, TStereoTable& stereo);

// Both channels of a single tone whose channels share `phase`, from BuildStereoTable(left, right, 0):
// exactly what RenderTone produces on each channel.
void RenderStereoFrames(const TStereoTable& table, audio_sample* destination, long double frequency,
                        long double correction, std::uint32_t& phase, int frames);

// A DTMF pair mixed straight into `destination`, each tone's channels sharing a phase, from the halved
// tables BuildStereoTable(left, right, 1) and BuildStereoTable(left_bis, right_bis, 1): exactly what four
// RenderTone calls and MixDtmf produce.
void RenderDtmfFrames(const TStereoTable& half, const TStereoTable& half_bis, audio_sample* destination,
                      long double frequency, long double frequency_bis, long double correction,
                      std::uint32_t& phase, std::uint32_t& phase_bis, int frames);
