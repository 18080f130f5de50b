// Writes the bundled demo preset: Gain with its stereo chorus, as a guitarist
// would set it in the window.
#include <cstdio>

#include "app/chain_editor.h"
#include "effects/gain/gain.h"
#include "presets/preset_file.h"

int main(int argc, char** argv) {
    using namespace zestrano;
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo_preset OUT.pre\n");
        return 2;
    }
    Engine engine;
    ChainEditor chain(engine);
    chain.FillSlotLists();
    chain.RebuildChain();
    chain.slot(1).spSkinComboBox.set_item_index(kRowGain);
    chain.slot(1).spSkinCheckRadioBox.set_checked(true);
    auto* gain = dynamic_cast<Tgain_form*>(chain.instance(1));
    gain->ScrollBar_Gain_Mono.set_position(52);
    gain->CheckRadioBox_Air.set_checked(false);
    gain->ScrollBar_SimpleChorus.set_position(8);  // about 4 ms: a wide double
    gain->RadioBox_SimpleChorus.set_checked(true);
    PresetStore store(chain);
    const std::string error = store.SavePreset(argv[1]);
    if (!error.empty()) {
        std::fprintf(stderr, "make_demo_preset: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    return 0;
}
