#include "audio/SignalGenerator.h"

#include "audio/Oscillator.h"
#include "audio/SineTables.h"

#include <algorithm>
#include <new>

namespace {
template <typename T> std::unique_ptr<T> TakeZeroed() {
    return std::unique_ptr<T>(new (std::nothrow) T{});
}
} // namespace

SignalGenerator::Allocation SignalGenerator::Allocate() {
    Allocation result;
    left_sine_table = TakeZeroed<TSineTable>();
    right_sine_table = TakeZeroed<TSineTable>();
    left_sine_table_bis = TakeZeroed<TSineTable>();
    right_sine_table_bis = TakeZeroed<TSineTable>();
    result.tables = left_sine_table && right_sine_table;
    result.tables_bis = left_sine_table_bis && right_sine_table_bis;
    buffer_dtmf1 = TakeZeroed<TBuffer>();
    buffer_dtmf2 = TakeZeroed<TBuffer>();
    result.scratch = buffer_dtmf1 && buffer_dtmf2;
    stereo_table = TakeZeroed<TStereoTable>();
    stereo_half_table = TakeZeroed<TStereoTable>();
    stereo_half_table_bis = TakeZeroed<TStereoTable>();
    left_sine_table_valid = right_sine_table_valid = false;
    left_sine_table_valid_bis = right_sine_table_valid_bis = false;
    present_left_amplitude = present_right_amplitude = -1.0;
    return result;
}

void SignalGenerator::Release() {
    left_sine_table.reset();
    right_sine_table.reset();
    left_sine_table_bis.reset();
    right_sine_table_bis.reset();
    buffer_dtmf1.reset();
    buffer_dtmf2.reset();
    stereo_table.reset();
    stereo_half_table.reset();
    stereo_half_table_bis.reset();
}

namespace {
void Ensure(bool& valid, const std::unique_ptr<TSineTable>& table, double amplitude, double& present) {
    if (valid) return;
    if (table) BuildSineTable(table.get(), amplitude);
    present = amplitude;
    valid = true;
}
} // namespace

void SignalGenerator::EnsureLeftTable() {
    Ensure(left_sine_table_valid, left_sine_table, left_amplitude, present_left_amplitude);
}
void SignalGenerator::EnsureRightTable() {
    Ensure(right_sine_table_valid, right_sine_table, right_amplitude, present_right_amplitude);
}
void SignalGenerator::EnsureLeftTableBis() {
    Ensure(left_sine_table_valid_bis, left_sine_table_bis, left_amplitude, present_left_amplitude);
}
void SignalGenerator::EnsureRightTableBis() {
    Ensure(right_sine_table_valid_bis, right_sine_table_bis, right_amplitude, present_right_amplitude);
}

std::uint32_t SignalGenerator::PrepareOutput(int dtmf_key_index) {
    dtmf_pair = dtmf_key_index != 0;
    EnsureLeftTable();
    EnsureRightTable();
    if (dtmf_pair) {
        EnsureLeftTableBis();
        EnsureRightTableBis();
    }
    fl = f_min;
    if (dtmf_pair) fl_bis = f_min_bis;
    // The tables stay as they are for the whole playback: their frame copies are made once here.
    if (left_sine_table && right_sine_table) {
        if (!dtmf_pair && stereo_table) BuildStereoTable(*left_sine_table, *right_sine_table, 0, *stereo_table);
        if (dtmf_pair && stereo_half_table && stereo_half_table_bis && left_sine_table_bis && right_sine_table_bis) {
            BuildStereoTable(*left_sine_table, *right_sine_table, 1, *stereo_half_table);
            // One table read twice stays in cache better than two equal ones.
            stereo_half_shared = *left_sine_table_bis == *left_sine_table && *right_sine_table_bis == *right_sine_table;
            if (!stereo_half_shared)
                BuildStereoTable(*left_sine_table_bis, *right_sine_table_bis, 1, *stereo_half_table_bis);
        }
    }
    return ChunkBytes(chunk_ms);
}

void SignalGenerator::RenderChunk(audio_sample* out, std::uint32_t bytes) {
    // Never more than a chunk buffer (and so a scratch buffer) holds.
    const int frames = static_cast<int>(std::min<std::uint32_t>(bytes / kBytesPerFrame, kBufferSamples / kChannels));
    const int samples = frames * kChannels;
    const bool have_main = left_sine_table && right_sine_table;
    if (!dtmf_pair) {
        if (!have_main) {
            std::fill_n(out, samples, audio_sample{0});
            return;
        }
        if (left_angle == right_angle && stereo_table) {
            RenderStereoFrames(*stereo_table, out, fl, CorrectionFactor, left_angle, frames);
            right_angle = left_angle;
        } else {
            RenderTone(*left_sine_table, Channel::Left, out, fl, CorrectionFactor, left_angle, 0, frames);
            RenderTone(*right_sine_table, Channel::Right, out, fl, CorrectionFactor, right_angle, 0, frames);
        }
        return;
    }
    if (!have_main || !left_sine_table_bis || !right_sine_table_bis || !buffer_dtmf1 || !buffer_dtmf2) {
        std::fill_n(out, samples, audio_sample{0});
        return;
    }
    if (left_angle == right_angle && left_angle_bis == right_angle_bis && stereo_half_table && stereo_half_table_bis) {
        // Both tones and both channels in one pass; the scratch buffers are not needed.
        RenderDtmfFrames(*stereo_half_table, stereo_half_shared ? *stereo_half_table : *stereo_half_table_bis, out, fl,
                         fl_bis, CorrectionFactor, left_angle, left_angle_bis, frames);
        right_angle = left_angle;
        right_angle_bis = left_angle_bis;
        return;
    }
    audio_sample* a = buffer_dtmf1->data();
    audio_sample* b = buffer_dtmf2->data();
    RenderTone(*left_sine_table, Channel::Left, a, fl, CorrectionFactor, left_angle, 0, frames);
    RenderTone(*right_sine_table, Channel::Right, a, fl, CorrectionFactor, right_angle, 0, frames);
    RenderTone(*left_sine_table_bis, Channel::Left, b, fl_bis, CorrectionFactor, left_angle_bis, 0, frames);
    RenderTone(*right_sine_table_bis, Channel::Right, b, fl_bis, CorrectionFactor, right_angle_bis, 0, frames);
    MixDtmf(a, b, out, samples);
}
