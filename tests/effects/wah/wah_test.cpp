#include "effects/wah/wah.h"
#include "support/form_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace zestrano;

namespace {

// Samples from one turn of the sweep from rising to falling to the next: the
// length of a full cycle. Silence keeps the filter quiet; the sweep runs anyway.
long cycle_length(Twah_form& w) {
    float x = 0.0f;
    long n = 0, first = -1;
    float r = w.r_L;
    for (;;) {
        w.wah(1, 48000, 1, &x);
        ++n;
        if (w.r_L != r && w.r_L == w.v) {
            if (first >= 0) return n - first;
            first = n;
        }
        r = w.r_L;
        if (n > 3'000'000) return -1;
    }
}

std::vector<float> noise(int n, unsigned seed) {
    std::vector<float> v(static_cast<std::size_t>(n));
    for (float& s : v) {
        seed = seed * 1664525u + 1013904223u;
        s = (static_cast<float>(seed >> 8) / 16777216.0f * 2.0f - 1.0f) * 20000.0f;
    }
    return v;
}

}  // namespace

TEST(Wah, CycleLengthsFollowTheSpeed) {
    struct Case {
        int speed;  // 0: the creation speed, slider untouched
        long samples;
    };
    const Case cases[] = {{0, 32183}, {100, 5367}, {1, 540038}, {199, 2697}};
    for (const Case& c : cases) {
        Twah_form w;
        if (c.speed != 0) {
            w.ScrollBar_Speed.set_position(c.speed == 100 ? 99 : 100);
            w.ScrollBar_Speed.set_position(c.speed);
        }
        EXPECT_NEAR(cycle_length(w), c.samples, 4) << "speed " << c.speed;
    }
}

TEST(Wah, SweepTurnsAtStartAndStop) {
    Twah_form w;
    float x = 0.0f;
    double lowest = 1.0, highest = 0.0;
    EXPECT_EQ(w.f_L, 0.1);
    w.wah(1, 48000, 1, &x);
    EXPECT_DOUBLE_EQ(w.f_L, 0.1 * static_cast<double>(1.0001f));
    for (int i = 0; i < 100000; ++i) {
        w.wah(1, 48000, 1, &x);
        lowest = std::min(lowest, w.f_L);
        highest = std::max(highest, w.f_L);
    }
    EXPECT_NEAR(lowest, 0.05, 0.05 * 2e-4);
    EXPECT_NEAR(highest, 0.25, 0.25 * 2e-4);

    // Start above stop: every sample sets the rising ratio and then, while
    // above the stop value, the falling one, so f hovers at the stop value.
    w.ScrollBar_Fc.set_position(120);
    w.ScrollBar_deviation.set_position(40);
    for (int i = 0; i < 100000; ++i) w.wah(1, 48000, 1, &x);
    for (int i = 0; i < 1000; ++i) {
        w.wah(1, 48000, 1, &x);
        ASSERT_NEAR(w.f_L, 0.2, 0.2 * 2e-4);
    }

    // Sweep off freezes the cut-off; the start slider then changes nothing.
    w.CheckRadioBox_Sweep_OnOff.set_checked(false);
    const double frozen = w.f_L;
    w.ScrollBar_Fc.set_position(1);
    for (int i = 0; i < 1000; ++i) w.wah(1, 48000, 1, &x);
    EXPECT_EQ(w.f_L, frozen);
}

TEST(Wah, HandlersMapPositions) {
    Twah_form w;
    // Creation values; the speed slider shows 100 while the sweep runs at 1.0001.
    EXPECT_EQ(w.ScrollBar_Speed.position(), 100);
    EXPECT_EQ(w.u, 1.0001f);
    EXPECT_EQ(w.v, 1.0f / 1.0001f);
    EXPECT_EQ(w.res, 3.0);

    w.ScrollBar_Fc.set_position(30);
    EXPECT_FLOAT_EQ(w.f_start, 0.15f);
    w.ScrollBar_deviation.set_position(190);
    EXPECT_FLOAT_EQ(w.f_stop, 0.95f);
    w.ScrollBar_res.set_position(39);
    EXPECT_DOUBLE_EQ(w.res, 3.9);
    w.ScrollBar_Speed.set_position(50);
    EXPECT_EQ(w.u, static_cast<float>(1.0 + 6e-6 * 50));
    EXPECT_EQ(w.v, 1.0f / w.u);

    const std::pair<int, float> levels[] = {{100, 11.0f}, {1, 1.0f / 10.8f}, {50, 1.0f}};
    for (auto [position, level] : levels) {
        w.ScrollBar_Level.set_position(position);
        EXPECT_FLOAT_EQ(w.level, level) << position;
    }
}

TEST(Wah, LevelScalesTheOutput) {
    Twah_form quiet, loud;
    loud.ScrollBar_Level.set_position(100);
    std::vector<float> a = noise(512, 1), b = a;
    quiet.wah(512, 48000, 1, a.data());
    loud.wah(512, 48000, 1, b.data());
    for (int i = 0; i < 512; ++i) ASSERT_NEAR(b[i], 11.0f * a[i], 1e-4f * std::abs(11.0f * a[i]) + 1e-3f) << i;
}

TEST(Wah, StereoLeftIsTheMonoPathAndRightUsesATenthHigherCutOff) {
    // Left of a stereo block = a mono block, bit for bit.
    Twah_form mono, stereo;
    const std::vector<float> in = noise(1024, 7);
    std::vector<float> m = in, s(2048);
    for (int i = 0; i < 1024; ++i) s[2 * i] = s[2 * i + 1] = in[i];
    for (int b = 0; b < 4; ++b) {
        mono.wah(256, 48000, 1, m.data() + 256 * b);
        stereo.wah(256, 48000, 2, s.data() + 512 * b);
    }
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(s[2 * i], m[i]) << i;
    EXPECT_EQ(stereo.f_R, stereo.f_L);
    EXPECT_EQ(stereo.r_R, stereo.r_L);

    // With the sweep frozen, the right channel matches a mono path whose
    // cut-off is 1.1 times higher.
    Twah_form frozen_stereo, frozen_mono;
    frozen_stereo.CheckRadioBox_Sweep_OnOff.set_checked(false);
    frozen_mono.CheckRadioBox_Sweep_OnOff.set_checked(false);
    frozen_mono.f_L = 0.1 * 1.1;
    std::vector<float> fs(2048), fm = in;
    for (int i = 0; i < 1024; ++i) fs[2 * i] = fs[2 * i + 1] = in[i];
    frozen_stereo.wah(1024, 48000, 2, fs.data());
    frozen_mono.wah(1024, 48000, 1, fm.data());
    for (int i = 0; i < 1024; ++i) ASSERT_NEAR(fs[2 * i + 1], fm[i], 1e-3f * (1.0f + std::abs(fm[i]))) << i;
}

TEST(Wah, RightSweepRestartsFromTheLeftAtEveryStereoBlock) {
    Twah_form a, b;
    const std::vector<float> in = noise(512, 3);
    std::vector<float> sa(1024), sb(1024);
    for (int i = 0; i < 512; ++i) sa[2 * i] = sb[2 * i] = sa[2 * i + 1] = sb[2 * i + 1] = in[i];
    a.wah(256, 48000, 2, sa.data());
    b.wah(256, 48000, 2, sb.data());
    // Mono blocks move only the left sweep; a stray right state is forgotten.
    float xa[64] = {}, xb[64] = {};
    a.wah(64, 48000, 1, xa);
    b.wah(64, 48000, 1, xb);
    b.f_R = 0.7;
    b.r_R = 0.9f;
    a.wah(256, 48000, 2, sa.data() + 512);
    b.wah(256, 48000, 2, sb.data() + 512);
    EXPECT_EQ(sa, sb);
}

// The right path's 1.1 factor can push the ladder past its stable range; the
// cut-off coefficient is held at the edge, so the output stays bounded.
TEST(Wah, HighStopAndResonanceStayBoundedInStereo) {
    Twah_form w;
    w.ScrollBar_res.set_position(39);
    w.ScrollBar_Fc.set_position(190);
    w.ScrollBar_deviation.set_position(190);
    const std::vector<float> in = noise(256 * 2, 11);
    std::vector<float> block(in.size());
    float peak = 0.0f;
    for (int b = 0; b < 400; ++b) {
        block = in;
        w.wah(256, 48000, 2, block.data());
        for (float s : block) {
            ASSERT_TRUE(std::isfinite(s)) << "block " << b;
            peak = std::max(peak, std::abs(s));
        }
    }
    EXPECT_LT(peak, 1e6f);
}

TEST(Wah, RecordRoundTripAndCreationSpeed) {
    Twah_form w;
    w.ScrollBar_Fc.set_position(12);
    w.ScrollBar_deviation.set_position(150);
    w.ScrollBar_Speed.set_position(33);
    w.ScrollBar_Level.set_position(70);
    w.ScrollBar_res.set_position(5);  // not stored
    ParameterRecord saved;
    for (int i = 0; i < ParameterRecord::kWords; ++i) saved.set_int(i, -7);
    w.get_parameters(saved);
    EXPECT_EQ(saved.get_int(0), 12);
    EXPECT_EQ(saved.get_int(1), 150);
    EXPECT_EQ(saved.get_int(2), 33);
    EXPECT_EQ(saved.get_int(3), 70);
    EXPECT_EQ(saved.get_int(4), -7);

    Twah_form loaded;
    loaded.put_parameters(saved);
    ParameterRecord again = saved;
    loaded.get_parameters(again);
    EXPECT_EQ(again, saved);
    EXPECT_EQ(loaded.u, w.u);
    EXPECT_EQ(loaded.f_stop, w.f_stop);
    EXPECT_EQ(loaded.level, w.level);
    EXPECT_EQ(loaded.res, 3.0);

    // A stored speed of 100 is what a fresh slider shows: the creation speed stays.
    saved.set_int(2, 100);
    Twah_form creation_speed;
    creation_speed.put_parameters(saved);
    EXPECT_EQ(creation_speed.u, 1.0001f);
    // Out-of-range positions are limited by the sliders.
    saved.set_int(0, 5000);
    saved.set_int(3, -3);
    creation_speed.put_parameters(saved);
    EXPECT_FLOAT_EQ(creation_speed.f_start, 0.95f);
    EXPECT_FLOAT_EQ(creation_speed.level, 1.0f / 10.8f);
}

TEST(Wah, WindowDescription) {
    Twah_form w;
    EXPECT_EQ(w.caption(), "wah");
    EXPECT_EQ(w.client_width(), 341);
    EXPECT_EQ(w.client_height(), 291);
    test::expect_sliders(w, {{"ScrollBar_Fc", 1, 190, 10},
                             {"ScrollBar_res", 1, 39, 30},
                             {"ScrollBar_deviation", 1, 190, 50},
                             {"ScrollBar_Speed", 1, 199, 100},
                             {"ScrollBar_Level", 1, 100, 50}});
    EXPECT_EQ(w.CheckRadioBox_Sweep_OnOff.caption(), "Sweep On/Off");
    EXPECT_TRUE(w.CheckRadioBox_Sweep_OnOff.checked());
    EXPECT_EQ(w.Label_Speed.caption(), "  Wah Speed   ");
    test::expect_controls_inside(w);
}
