#pragma once
// "wah": an automatic wah. A four-pole resonant ladder low-pass whose cut-off
// sweeps up and down by itself, exponentially, between a start and a stop
// value, one step per sample; then an output level. In stereo both channels
// follow the same sweep, the right one with a 1.1 times higher cut-off.
//
// Cut-offs are fractions of the ladder's own scale (their frequency in Hz is
// proportional to the sampling frequency, which the effect never reads), so a
// sweep period counted in samples lasts longer in seconds at lower rates.
#include <cstdint>

#include "common/shared.h"
#include "engine/effect.h"

namespace zestrano {

class Twah_form : public Effect {
public:
    Twah_form();

    // --- controls ---
    Label Label_Fc{"Label_Fc", " Low Pass Filter  Cut Off Frequency Start  "};
    Slider ScrollBar_Fc{"ScrollBar_Fc", 1, 190, 10};
    Label Label_res{"Label_res", " Resonance for Low Pass Filter     "};
    Slider ScrollBar_res{"ScrollBar_res", 1, 39, 30};
    CheckBox CheckRadioBox_Sweep_OnOff{"CheckRadioBox_Sweep_OnOff", "Sweep On/Off", true};
    Label Label_deviation{"Label_deviation", " Low Pass Filter  Cut Off Frequency Stop  "};
    Slider ScrollBar_deviation{"ScrollBar_deviation", 1, 190, 50};
    Label Label_Speed{"Label_Speed", "  Wah Speed   "};
    Slider ScrollBar_Speed{"ScrollBar_Speed", 1, 199, 100};
    Label Label_Level{"Label_Level", "  Level    "};
    Slider ScrollBar_Level{"ScrollBar_Level", 1, 100, 50};

    // --- handlers ---
    void ScrollBar_FcChange();
    void ScrollBar_resChange();
    void CheckRadioBox_Sweep_OnOffClick();
    void ScrollBar_deviationChange();
    void ScrollBar_SpeedChange();
    void ScrollBar_LevelChange();

    // --- processing ---
    std::int32_t wah(std::int32_t frames, std::int32_t rate, std::int32_t channels, float* samples);

    void get_parameters(ParameterRecord& record) override;
    void put_parameters(const ParameterRecord& record) override;

    // The ladder's nine history values (64-bit).
    struct Ladder {
        double in = 0, out1 = 0, out2 = 0, out3 = 0, out4 = 0, in1 = 0, in2 = 0, in3 = 0, in4 = 0;
    };

    // Written by the handlers. The speed slider shows 100 while the creation
    // step ratios are 1.0001 (about position 17): the slower creation speed
    // holds until the slider moves.
    Shared<float> level{1.0f};
    Shared<double> res{3.0};
    Shared<bool> sweep_on{true};
    Shared<float> f_start{0.05f};
    Shared<float> f_stop{0.25f};
    Shared<float> u{1.0001f};         // step ratio while rising
    Shared<float> v{1.0f / 1.0001f};  // step ratio while falling

    // Audio thread only; never reset.
    double f_L = 0.1;  // swept cut-off of the mono / left path
    double f_R = 0.1;  // stereo right path
    float r_L = 1.0001f;
    float r_R = 1.0001f;
    Ladder left;   // mono blocks and stereo left
    Ladder right;  // stereo right

    // The highest ladder cut-off coefficient used (1.16 x a cut-off of 1.0).
    // Above it the resonant ladder turns unstable at the upper resonances and
    // its output grows without bound; only the right path's 1.1 factor can
    // reach it (stop values above about 0.91).
    static constexpr double kMaxK = 1.16;

    // The settings one block works with, read once at its start.
    struct Settings {
        bool sweep;
        double start, stop;
        float up, down;
        double res;
        double level;
    };

private:
    void filter_fnc_1(std::int32_t frames, float* samples, const Settings& c);  // mono
    void filter_fnc_2(std::int32_t frames, float* samples, const Settings& c);  // stereo left
    void filter_fnc_3(std::int32_t frames, float* samples, const Settings& c);  // stereo right
};

}  // namespace zestrano
