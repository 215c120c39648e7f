#pragma once
// The signal path of one playback: four level-scaled sine tables, four phase accumulators, the
// frequencies latched at the start of playback and the chunk renderer. The output engine and the
// command-line renderer both drive this class, so what is written to a file is what is played.
#include "audio/AudioTypes.h"
#include "audio/Oscillator.h"

#include <cstdint>
#include <memory>

class SignalGenerator {
public:
    struct Allocation {
        bool tables = true;     // left_sine_table and right_sine_table
        bool tables_bis = true; // the two tables of a DTMF pair's high tone
        bool scratch = true;    // the two scratch buffers of the DTMF mix
    };
    // Takes the tables and scratch buffers once (zero-filled) and marks the tables out of date.
    Allocation Allocate();
    void Release();

    void EnsureLeftTable();
    void EnsureRightTable();
    void EnsureLeftTableBis();
    void EnsureRightTableBis();

    // Makes the needed tables valid, latches the frequencies and the kind of tone (single or DTMF
    // pair) for this playback, and returns the chunk length in bytes.
    std::uint32_t PrepareOutput(int dtmf_key_index);
    // Renders `bytes` bytes (whole frames) of the latched tone into `out`, continuing the phases.
    void RenderChunk(audio_sample* out, std::uint32_t bytes);
    void ResetPhases() { left_angle = right_angle = left_angle_bis = right_angle_bis = 0; }

    std::unique_ptr<TSineTable> left_sine_table, right_sine_table, left_sine_table_bis, right_sine_table_bis;
    bool left_sine_table_valid = false, right_sine_table_valid = false;
    bool left_sine_table_valid_bis = false, right_sine_table_valid_bis = false;
    double present_left_amplitude = -1.0, present_right_amplitude = -1.0;

    // Inputs from the level controls: linear factors, 0 for a channel switched off.
    double left_amplitude = 0.0, right_amplitude = 0.0;
    // 1 + correction/1000; read afresh for every channel of every chunk.
    long double CorrectionFactor = 1.0L;

    std::uint32_t left_angle = 0, right_angle = 0, left_angle_bis = 0, right_angle_bis = 0;
    double f_min = 0.0, f_min_bis = 0.0; // chosen when a tone starts
    double fl = 0.0, fl_bis = 0.0;       // rendered in the current playback
    std::int32_t chunk_ms = 250;
    bool dtmf_pair = false; // latched by PrepareOutput: what RenderChunk renders in this playback

    std::unique_ptr<TBuffer> buffer_dtmf1, buffer_dtmf2;

    // Whole-frame copies of the tables in use, made by PrepareOutput so that rendering reads one entry
    // per frame and tone; without them (allocation failed) the tables are read channel by channel.
    std::unique_ptr<TStereoTable> stereo_table, stereo_half_table, stereo_half_table_bis;
    // Both tones of the pair read stereo_half_table (their tables are equal, as they are at one level).
    bool stereo_half_shared = false;
};
