#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_util.h"
#include "common/denormals.h"
#include "common/program_folder.h"
#include "effects/multitortion/multitortion.h"

namespace zestrano::bench {
namespace {

// A settings file of its own, so the measured state does not depend on what
// an earlier run left beside the program.
class Home {
public:
    Home() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zestrano-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
        previous_ = program_folder();
        set_program_folder(path_);
    }
    ~Home() {
        set_program_folder(previous_);
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }

private:
    std::string path_, previous_;
};

// mode 0: as created (Standard on); 1: Filter 2 on as well; 2: Standard,
// True and Filter 2 with every second-bank band enabled; 3: the band-pass
// bank alone (Standard off). portable 1: the 2-lane kernel that every
// processor runs, instead of the widest this one offers.
void BM_MultiTortion(benchmark::State& state) {
    const int channels = static_cast<int>(state.range(0));
    const bool silence = state.range(1) != 0;
    const int mode = static_cast<int>(state.range(2));
    const bool portable = state.range(3) != 0;
    const Home home;
    const EffectCatalogue* c = FillCatalogue();
    EffectHandle h = c->create[kRowDistortortonPlus]();
    auto& e = *static_cast<TMultiTortion_form*>(h->object);
    if (portable) e.kernels = &band_kernel::portable_kernels();
    state.SetLabel(e.kernels->name);
    if (mode == 3) e.CheckBox_Standard.set_checked(false);
    if (mode == 1 || mode == 2) e.CheckBox_Filter2.set_checked(true);
    if (mode == 2) {
        e.CheckBox_True.set_checked(true);
        e.spSkinButton5.click();
        for (CheckBox& b : e.band_enables) b.set_checked(true);
    }
    const DenormalGuard denormals;  // as inside EngineCallback
    run_blocks(state, c->process[kRowDistortortonPlus], h, channels, silence);
    destroy_effect(h);
}
BENCHMARK(BM_MultiTortion)
    ->ArgNames({"channels", "silence", "mode", "portable"})
    ->Args({1, 0, 0, 0})
    ->Args({2, 0, 0, 0})
    ->Args({2, 1, 0, 0})
    ->Args({2, 0, 1, 0})
    ->Args({2, 1, 1, 0})
    ->Args({2, 0, 2, 0})
    ->Args({2, 1, 2, 0})
    ->Args({2, 0, 3, 0})
    ->Args({2, 0, 0, 1})
    ->Args({2, 1, 0, 1})
    ->Args({2, 0, 1, 1});

}  // namespace
}  // namespace zestrano::bench
