#pragma once
// A readable text form of preset files, and back:
//
//   version 303
//   slot 1 "Gain" On
//     ScrollBar_Gain_Mono 60
//     CheckRadioBox_Air 0
//     word 0 0x40400000
//
// Each slot lists the controls that must be set, in the window's order, to
// reach its settings from a fresh instance, then raw record words wherever
// the effect stores values that its controls do not give. Building a file
// from a dump reproduces the 16 slots' bytes exactly. '#' starts a comment.
// Both directions run against a fresh, empty program folder, so the settings
// files that some effects keep there neither change nor colour the result.
#include <string>

#include "presets/preset_file.h"

namespace zestrano {

std::string dump_preset(const PresetRecord& record);

struct PresetBuildResult {
    std::string error;  // empty on success; else "line N: ..."
    PresetRecord record;
};
PresetBuildResult build_preset(const std::string& text);

}  // namespace zestrano
