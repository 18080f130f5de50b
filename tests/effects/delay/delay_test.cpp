#include "effects/delay/delay.h"
#include "support/form_checks.h"
#include "support/fresh_effect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace zestrano;

namespace {

constexpr int kLine = 268000;

std::unique_ptr<TDelay_form> fresh() { return test::fresh_effect<TDelay_form>(); }

void run(TDelay_form& d, int channels, std::vector<float>& samples) {
    const int frames = static_cast<int>(samples.size()) / channels;
    for (int done = 0; done < frames; done += 256)
        d.Delay(std::min(256, frames - done), 48000, channels, samples.data() + done * channels);
}

// Unit impulse on every channel at sample 0; returns each channel's response.
std::vector<std::vector<float>> impulse_response(TDelay_form& d, int channels, int frames) {
    std::vector<float> s(static_cast<std::size_t>(frames * channels), 0.0f);
    for (int c = 0; c < channels; ++c) s[static_cast<std::size_t>(c)] = 1.0f;
    run(d, channels, s);
    std::vector<std::vector<float>> out(static_cast<std::size_t>(channels));
    for (int c = 0; c < channels; ++c)
        for (int n = 0; n < frames; ++n)
            out[static_cast<std::size_t>(c)].push_back(s[static_cast<std::size_t>(n * channels + c)]);
    return out;
}

// Checks a response against sparse expected values (sample -> level); every
// other sample must be silent.
void expect_echoes(const std::vector<float>& response, const std::map<int, double>& expected) {
    for (int n = 0; n < static_cast<int>(response.size()); ++n) {
        auto it = expected.find(n);
        const double want = it == expected.end() ? 0.0 : it->second;
        ASSERT_NEAR(response[static_cast<std::size_t>(n)], want, 1e-6) << "sample " << n;
    }
}

// Tap shift of the modulated mode after sample n of a fresh channel: one
// step per 128 samples along a triangle 0 .. 601 .. -1 .. 0 (1204 steps).
int modulation_offset(int n) {
    const int step = ((n + 1) / 128) % 1204;
    return step <= 601 ? step : 1202 - step;
}

}  // namespace

TEST(Delay, CreationImpulseGivesFiveEchoesAtMultiplesOf39000) {
    auto d = fresh();
    const auto out = impulse_response(*d, 1, 5 * 39000 + 1000);
    const double g = 0.65;
    expect_echoes(out[0], {{0, g},
                           {39000, g * 0.85},
                           {78000, g * 0.3825},
                           {117000, g * 0.172125},
                           {156000, g * 0.07745625},
                           {195000, g * 0.0348553125}});
}

// Without "  Ping pong" the right taps lie half a delay earlier, so the
// echoes alternate; with it both channels share the left taps, shifted by
// the modulation clock (both clocks start together).
TEST(Delay, StereoTapsAndPingPong) {
    const double g = 0.65;
    const double d[5] = {0.85, 0.3825, 0.172125, 0.07745625, 0.0348553125};
    {
        auto dl = fresh();
        const auto out = impulse_response(*dl, 2, 5 * 39000 + 10);
        std::map<int, double> left{{0, g}}, right{{0, g}};
        for (int j = 0; j < 5; ++j) {
            left[39000 * (j + 1)] = g * d[j];
            right[39000 * j + 19500] = g * d[j];
        }
        expect_echoes(out[0], left);
        expect_echoes(out[1], right);
    }
    {
        auto dl = fresh();
        dl->CheckRadioBox_Small_Flanger.set_checked(true);
        const int frames = 5 * 39000 + 10;
        const auto out = impulse_response(*dl, 2, frames);
        std::map<int, double> expected{{0, g}};
        for (int n = 1; n < frames; ++n)
            for (int j = 0; j < 5; ++j)
                if (n - 39000 * (j + 1) + modulation_offset(n) == 0) expected[n] += g * d[j];
        EXPECT_EQ(expected.count(38698), 1u);  // the first echo comes 302 samples early
        expect_echoes(out[0], expected);
        expect_echoes(out[1], expected);
    }
}

// Time at 0: every tap reads the sample just written.
TEST(Delay, DelayTimeZeroScalesTheInput) {
    for (int channels : {1, 2}) {
        auto d = fresh();
        d->ScrollBar_Delay_Time.set_position(0);
        std::vector<float> s(static_cast<std::size_t>(1000 * channels));
        for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<float>((i * 7919) % 2001) - 1000.0f;
        const std::vector<float> in = s;
        run(*d, channels, s);
        const double factor = 0.65 * (1 + 0.85 + 0.3825 + 0.172125 + 0.07745625 + 0.0348553125);
        for (std::size_t i = 0; i < s.size(); ++i) ASSERT_NEAR(s[i], in[i] * factor, 1e-3) << i;
    }
}

// In the modulated mode with time 0 the shift reads ahead of the write index;
// near the end of the line that index wraps back to its start.
TEST(Delay, ModulatedReadPastTheEndWraps) {
    auto d = fresh();
    d->ScrollBar_Delay_Time.set_position(0);
    d->CheckRadioBox_Small_Flanger.set_checked(true);
    const int frames = kLine + 10;
    const auto out = impulse_response(*d, 1, frames);
    const double all = 0.85 + 0.3825 + 0.172125 + 0.07745625 + 0.0348553125;
    std::map<int, double> expected{{0, 0.65 * (1 + all)}};
    for (int n = 1; n < kLine; ++n)
        if (n + modulation_offset(n) == kLine) expected[n] = 0.65 * all;
    ASSERT_EQ(expected.count(267685), 1u);
    // From sample 268000 on, index 0 holds newer (silent) input.
    expect_echoes(out[0], expected);
}

TEST(Delay, TapWeightsFollowDecayAndEchoGain) {
    struct Case {
        int decay, echo_gain;
        double d[5];
    };
    const Case cases[] = {
        {0, 85, {0.85, 0, 0, 0, 0}},
        {100, 100, {1, 1, 1, 1, 1}},
        {100, 1, {0.01, 0.01, 0.01, 0.01, 0.01}},
        {50, 40, {0.4, 0.2, 0.1, 0.05, 0.025}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("decay " + std::to_string(c.decay) + ", echo gain " + std::to_string(c.echo_gain));
        auto d = fresh();
        d->ScrollBar_Delay_Time.set_position(1);  // 520 samples
        d->ScrollBar_Delay_Gain.set_position(100);
        // Each handler uses the other slider's current position, whichever moves first.
        d->ScrollBar_Delay_Decay.set_position(c.decay);
        d->ScrollBar_Delay_I_Gain.set_position(c.echo_gain);
        std::map<int, double> expected{{0, 1.0}};
        for (int j = 0; j < 5; ++j)
            if (c.d[j] != 0) expected[520 * (j + 1)] = c.d[j];
        expect_echoes(impulse_response(*d, 1, 3000)[0], expected);
    }
}

// Mono blocks and the stereo left channel share one line and clock; the
// right channel has its own.
TEST(Delay, StereoLeftContinuesTheMonoLine) {
    auto d = fresh();
    d->ScrollBar_Delay_Time.set_position(1);
    std::vector<float> mono(256, 0.0f);
    mono[0] = 1.0f;
    run(*d, 1, mono);
    std::vector<float> stereo(2 * 1000, 0.0f);
    run(*d, 2, stereo);
    EXPECT_NEAR(stereo[2 * (520 - 256)], 0.65 * 0.85, 1e-6);
    for (int n = 0; n < 1000; ++n) ASSERT_EQ(stereo[2 * n + 1], 0.0f) << n;
}

TEST(Delay, LongBlocksMatchShortOnes) {
    for (int channels : {1, 2}) {
        std::vector<float> signal(static_cast<std::size_t>(5000 * channels));
        for (std::size_t i = 0; i < signal.size(); ++i) signal[i] = static_cast<float>((i * 7919) % 2001) - 1000.0f;
        auto a = fresh();
        auto b = fresh();
        for (TDelay_form* d : {a.get(), b.get()}) {
            d->ScrollBar_Delay_Time.set_position(2);
            d->CheckRadioBox_Small_Flanger.set_checked(true);
        }
        std::vector<float> in_blocks = signal, whole = signal;
        run(*a, channels, in_blocks);
        b->Delay(5000, 48000, channels, whole.data());
        EXPECT_EQ(in_blocks, whole) << channels;
    }
}

TEST(Delay, RecordRoundTripAndByteWord) {
    auto d = fresh();
    ParameterRecord creation;
    d->get_parameters(creation);
    for (auto [word, value] : {std::pair{0, 75}, {1, 45}, {2, 65}, {3, 85}}) EXPECT_EQ(creation.get_int(word), value);

    d->ScrollBar_Delay_Time.set_position(10);
    d->ScrollBar_Delay_Decay.set_position(0);
    d->ScrollBar_Delay_Gain.set_position(100);
    d->ScrollBar_Delay_I_Gain.set_position(1);
    d->CheckRadioBox_Small_Flanger.set_checked(true);
    ParameterRecord saved;
    saved.set_int(4, 0x5A5A5A00);  // bytes the box does not own keep their values
    d->get_parameters(saved);
    EXPECT_EQ(saved.get_int(4), 0x5A5A5A01);
    EXPECT_EQ(saved.get_int(5), 0);  // nothing beyond word 4

    auto loaded = fresh();
    loaded->put_parameters(saved);
    ParameterRecord again;
    again.set_int(4, 0x5A5A5A00);
    loaded->get_parameters(again);
    EXPECT_EQ(again, saved);
    EXPECT_EQ(loaded->delay_a, 5200);
    EXPECT_EQ(loaded->modulated, 1);
    EXPECT_FLOAT_EQ(loaded->tap_weights[0], 0.01f);
    EXPECT_EQ(loaded->tap_weights[1], 0.0f);
    EXPECT_EQ(loaded->output_gain, 1.0f);

    // Positions beyond the sliders are limited to their ranges; only the low byte is the box.
    ParameterRecord odd;
    odd.set_int(0, 1000);
    odd.set_int(3, -7);
    odd.set_int(4, 0x00000100);
    loaded->put_parameters(odd);
    EXPECT_EQ(loaded->delay_a, 52000);
    EXPECT_EQ(loaded->ScrollBar_Delay_I_Gain.position(), 1);
    EXPECT_FALSE(loaded->CheckRadioBox_Small_Flanger.checked());
    EXPECT_EQ(loaded->modulated, 0);
}

TEST(Delay, WindowDescription) {
    auto d = fresh();
    EXPECT_EQ(d->name(), "TDelay_form");
    EXPECT_EQ(d->caption(), "Delay");
    EXPECT_EQ(d->client_width(), 266);
    EXPECT_EQ(d->client_height(), 245);
    test::expect_sliders(*d, {{"ScrollBar_Delay_Time", 0, 100, 75, "Delay "},
                              {"ScrollBar_Delay_Decay", 0, 100, 45, "Decay "},
                              {"ScrollBar_Delay_Gain", 0, 100, 65, "Gain  "},
                              {"ScrollBar_Delay_I_Gain", 1, 100, 85, "Echo Gain  "}});
    EXPECT_EQ(d->CheckRadioBox_Small_Flanger.caption(), "  Ping pong");
    EXPECT_FALSE(d->CheckRadioBox_Small_Flanger.checked());
    test::expect_controls_inside(*d);
}
