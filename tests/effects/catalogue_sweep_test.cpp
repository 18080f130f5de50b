// Every effect of the catalogue, fed noise and then silence, with every
// control stepped abruptly to its ends while sound runs: the output must stay
// finite. New effects join the sweep by joining the catalogue.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "common/program_folder.h"
#include "engine/catalogue.h"
#include "support/recording_dialogs.h"
#include "support/temp_folder.h"

using namespace zestrano;

namespace {

class Noise {
public:
    float next() {
        state_ = state_ * 1664525u + 1013904223u;
        return (static_cast<float>(state_ >> 8) / 16777216.0f * 2.0f - 1.0f) * 30000.0f;
    }

private:
    std::uint32_t state_ = 12345u;
};

struct SweepResult {
    bool finite = true;
    std::string where;
};

void run(ProcessEntry process, EffectHandle h, int channels, int blocks, bool silent, Noise& noise, SweepResult& r,
         const char* phase) {
    std::vector<float> block(static_cast<std::size_t>(256 * channels));
    for (int b = 0; b < blocks && r.finite; ++b) {
        for (float& s : block) s = silent ? 0.0f : noise.next();
        process(256, 48000, channels, block.data(), h);
        for (float s : block) {
            if (!std::isfinite(s)) {
                r.finite = false;
                r.where = std::string(phase) + ", block " + std::to_string(b);
                break;
            }
        }
    }
}

// Steps every slider to its ends and flips every check box, one at a time.
void step_controls(Effect& effect, ProcessEntry process, EffectHandle h, int channels, Noise& noise, SweepResult& r) {
    for (Control* c : effect.controls()) {
        if (auto* s = dynamic_cast<Slider*>(c)) {
            const int original = s->position();
            for (int p : {s->min(), s->max(), original}) {
                s->set_position(p);
                run(process, h, channels, 4, false, noise, r, ("control " + s->name()).c_str());
            }
        } else if (auto* b = dynamic_cast<CheckBox*>(c)) {
            const bool original = b->checked();
            b->set_checked(!original);
            run(process, h, channels, 4, false, noise, r, ("control " + b->name()).c_str());
            b->set_checked(original);
        }
    }
}

}  // namespace

TEST(CatalogueSweep, EveryEffectStaysFiniteThroughNoiseControlsAndSilence) {
    test::TempFolder home;
    set_program_folder(home.path());
    test::RecordingDialogs dialogs;  // effects may report (a missing backing track, ...)
    const EffectCatalogue* c = FillCatalogue();
    for (int row = 1; row <= c->count; ++row) {
        for (int channels : {1, 2}) {
            EffectHandle h = c->create[row]();
            if (!h) continue;  // a row whose effect is not available in this build
            SCOPED_TRACE(std::string(c->names[row]) + (channels == 1 ? " mono" : " stereo"));
            Noise noise;
            SweepResult r;
            run(c->process[row], h, channels, 200, false, noise, r, "noise");
            step_controls(*h->object, c->process[row], h, channels, noise, r);
            run(c->process[row], h, channels, 400, true, noise, r, "silence");
            EXPECT_TRUE(r.finite) << "non-finite output at " << r.where;
            destroy_effect(h);
        }
    }
}
