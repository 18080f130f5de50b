#pragma once
// "Flanger / Chorus": a feedback flanger. Each input sample plus the tone
// times the last delayed sample goes into a short circular line; a read
// position that runs slightly faster or slower than the write position,
// steered by a triangular sweep, reads it with linear interpolation, so the
// delay sweeps between about 1 and 301 samples. In chorus mode the delayed
// sample also passes a fixed extra line (1800 samples by default) before it
// reaches the output and the feedback. Left and right have their own lines
// and sweeps; "  Gang" ties the right sweep speed to the left one.
// Everything counts samples: the sampling frequency is not used.
#include <array>
#include <cstdint>
#include <vector>

#include "common/shared.h"
#include "engine/effect.h"

namespace zestrano {

class Tflanger_form : public Effect {
public:
    Tflanger_form();

    // --- controls, each slider under its label ---
    Label Label_Flanger_Level{"Label_Flanger_Level", "Level "};
    Slider ScrollBar_Flanger_Level{"ScrollBar_Flanger_Level", 1, 100, 25};
    Label Label_Flanger_Speed{"Label_Flanger_Speed", "Swep Speed (mono / Left)   "};
    Slider ScrollBar_Flanger_Speed{"ScrollBar_Flanger_Speed", 1, 100, 10};
    Label Label_Flanger_Speed_R{"Label_Flanger_Speed_R", "Sweep Speed (Right)   "};
    Slider ScrollBar_Flanger_Speed_R{"ScrollBar_Flanger_Speed_R", 1, 100, 10};
    CheckBox CheckRadioBox_Gang{"CheckRadioBox_Gang", "  Gang", true};
    Label Label_Flanger_Tone{"Label_Flanger_Tone", "Flanger Tone "};
    Slider ScrollBar_Flanger_Tone{"ScrollBar_Flanger_Tone", 0, 48, 25};
    CheckBox RadioBox_Chorus{"RadioBox_Chorus", "  Chorus", false};
    Label Label_ChorusTone{"Label_ChorusTone", "Chorus Tone   "};
    Slider ScrollBar_ChorusTone{"ScrollBar_ChorusTone", 1, 100, 50};

    // --- handlers ---
    void ScrollBar_Flanger_LevelChange();
    void ScrollBar_Flanger_SpeedChange();
    void ScrollBar_Flanger_Speed_RChange();
    void CheckRadioBox_GangClick();
    void ScrollBar_Flanger_ToneChange();
    void ScrollBar_ChorusToneChange();
    void RadioBox_ChorusClick();

    // --- processing ---
    std::int32_t flanger(std::int32_t frames, std::int32_t rate, std::int32_t channels, float* samples);

    void get_parameters(ParameterRecord& record) override;
    void put_parameters(const ParameterRecord& record) override;

    static constexpr std::int32_t kMarker = 117117;
    static constexpr int kLineSize = 5001;  // samples; indices 0..4095 are used
    static constexpr std::int32_t kLineWrap = 4096;
    static constexpr float kSweepTop = 300.0f;       // samples; the sweep turns above this and below 0
    static constexpr int kChorusLineSize = 20001;    // samples
    static constexpr int kChorusPrefill = 15000;     // entries that start at 1.0 (about -90 dB of full scale)
    static constexpr double kSpeedPerStep = 0.0002;  // sweep step per sample, per slider step
    static constexpr int kWorkFrames = 2049;         // longer stereo blocks are processed in pieces of this size

    // Window thread writes, audio thread reads. The creation speeds 0.0075
    // differ from what the speed sliders show (10, which gives 0.002); they
    // hold until a speed slider moves or a record is loaded. The audio
    // thread flips the speeds' signs at the ends of the sweep.
    Shared<float> level{0.5f};  // weight of the delayed sample in the output
    Shared<float> speed_left{0.0075f};
    Shared<float> speed_right{0.0075f};
    Shared<float> tone_left{0.5f};  // feedback weight
    Shared<float> tone_right{0.5f};
    Shared<bool> chorus_on{false};
    std::array<Shared<std::int32_t>, 2> chorus_length{1800, 1800};  // samples of extra delay; 0 left, 1 right

private:
    struct Channel {
        std::vector<float> line;  // kLineSize
        std::int32_t W = 301;     // next write position
        float R = 0.0f;           // fractional read position, 0 <= R < 4096
        // Read indices for the next sample. At creation they are 1 and 0, so
        // the first sample interpolates with f = R - i0 = -1 (between zeros).
        std::int32_t i0 = 1, i1 = 0;
        float y = 0.0f;    // last delayed sample, fed back
        float s = 0.001f;  // sweep position, 0..300
    };

    // One channel over a buffer, in place: left (mono and stereo left) and right.
    void Flanger_RT(std::int32_t frames, float* buffer);
    void Flanger_RT1(std::int32_t frames, float* buffer);
    void run_channel(Channel& c, Shared<float>& speed, float tone, int chorus, std::int32_t frames, float* buffer);
    // One step of chorus line k; returns the sample that leaves the line.
    float delay_d(int k, float value);

    // Audio thread only, allocated once here.
    Channel left_, right_;
    std::array<std::vector<float>, 2> chorus_line_;  // kChorusLineSize each
    std::array<std::int32_t, 2> chorus_position_{1, 1};
    std::vector<float> work_;  // kWorkFrames, one channel of a stereo block
};

}  // namespace zestrano
