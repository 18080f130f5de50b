#pragma once
// "Distortion-Compresor": a one-pole split keeps only the high band of each
// channel, a drive gain scales it, and a very fast compressor whose gain comes
// from a moving sum of absolute values over a window of N samples (1..101)
// squashes it through g = (a^B + K) / (a^2 + K). The compressed sample is the
// one in the middle of the window, so the gain is centred on it; because the
// window is a few milliseconds at most, the gain follows the waveform within
// one cycle, which is what distorts.
//
// Levels are on the 16-bit sample scale; the block's sampling frequency is not used.
#include <array>
#include <atomic>
#include <cstdint>

#include "common/shared.h"
#include "engine/effect.h"

namespace zestrano {

class TCompTortion_form : public Effect {
public:
    TCompTortion_form();

    // --- controls (each scroll bar under its label; steps of 1) ---
    Label Label_Drive{"Label_Drive", "Drive "};
    Slider ScrollBar_Drive{"ScrollBar_Drive", 0, 100, 50, 1, 1};
    Label Label_Level{"Label_Level", "Level "};
    Slider SkinScroll_Level{"SkinScroll_Level", 0, 100, 50, 1, 1};
    Label Label_Crunch{"Label_Crunch", "Crunch "};
    Slider ScrollBar_Popravka{"ScrollBar_Popravka", 0, 100, 50, 1, 1};
    Label Label_Sharp{"Label_Sharp", "Sharp "};
    Slider ScrollBar_Sharp{"ScrollBar_Sharp", 1, 50, 48, 1, 1};
    Label Label_Distortion{"Label_Distortion", "Distortion "};
    Slider ScrollBar_Distortion{"ScrollBar_Distortion", 0, 100, 75, 1, 1};
    Label Label_Softness{"Label_Softness", "Softness "};
    Slider ScrollBar_Softness2{"ScrollBar_Softness2", 0, 50, 43, 1, 1};
    Label Label_Color{"Label_Color", "Color  "};
    Slider ScrollBar_Color{"ScrollBar_Color", 1, 100, 70, 1, 1};

    // --- handlers ---
    void ScrollBar_DriveChange();
    void SkinScroll_LevelChange();
    void ScrollBar_PopravkaChange();
    void ScrollBar_SharpChange();
    void ScrollBar_DistortionChange();
    // Rebuilds the compressor window with N = 101 - 2p.
    void ScrollBar_Softness2Change();
    void ScrollBar_ColorChange();

    // --- processing ---
    std::int32_t CompTortion(std::int32_t frames, std::int32_t rate, std::int32_t channels, float* samples);

    void get_parameters(ParameterRecord& record) override;
    void put_parameters(const ParameterRecord& record) override;

    static constexpr int kRingTop = 500;                 // ring positions 0..500
    static constexpr std::int32_t kStartPosition = 398;  // write position after every build
    static constexpr float kLevelFloor = 50.0f;          // 16-bit scale; keeps the gain law finite
    static constexpr float kSmallestKnee = 1e7f;         // what "Sharp" at 50 gives

    // Creation values. "Sharp" shows 48 (K = 3e7) and "Color" shows 70
    // (c ~ 0.837) while K and c start elsewhere; a field keeps its creation
    // value until its control moves.
    Shared<float> drive_gain{1.0f};          // gD, before the compressor
    Shared<float> level_gain{1.0f};          // gL, output
    Shared<float> knee{6e7f};                // K of the gain law
    Shared<float> exponent{1.25f};           // B of the gain law
    Shared<float> crunch_gain{1.0f};         // gC, scales the window average
    Shared<std::int32_t> window_length{15};  // N, divisor of the average (samples)
    Shared<float> split_coefficient{0.98f};  // c of the one-pole low-pass

    // Set by the window thread while it rebuilds the window; a block that
    // finds it set passes through untouched.
    std::atomic<std::int32_t> busy{0};

    // Audio thread only: one per channel (mono uses the left one).
    struct Channel {
        float split_state = 0.0f;  // low-pass memory
        float level_sum = 0.0f;    // moving sum of |drive-scaled high band|
        std::array<float, kRingTop + 1> ring{};
        std::int32_t write_position = kStartPosition;
        std::int32_t centre_tap = 7;   // samples back: (N - 1) / 2 of the build
        std::int32_t oldest_tap = 15;  // samples back: N of the build
    };
    Channel left, right;

private:
    struct Settings {
        double drive, level, knee, exponent, crunch, split;
        std::int32_t length;
    };
    static float FNC(float value, float& state, double c) noexcept;
    static void begin_Comp_Tortion(Channel& ch) noexcept;
    static float Comp_Tortion(Channel& ch, float value, const Settings& s) noexcept;
    void process_mono(float* samples, std::int32_t frames, const Settings& s) noexcept;
    void apply_pending_build() noexcept;

    // A window build requested by the window thread and carried out by the
    // audio thread at the start of its next block, so the ring positions and
    // level sums have a single writer.
    Shared<std::int32_t> build_length{15};
    std::atomic<std::uint32_t> build_serial{0};
    std::uint32_t applied_serial = 0;  // audio thread
};

}  // namespace zestrano
