#pragma once
// What `devices` and `live` share: the program folder, the devices and the
// transport set up as the main window's first showing does.
#include <memory>
#include <string>

#include "app/transport.h"
#include "audio_io/portaudio_devices.h"
#include "common/ini_file.h"
#include "common/program_folder.h"
#include "engine/engine.h"

namespace zestrano::cli {

struct LiveRig {
    Engine engine;
    PortAudioDevices devices;
    Transport transport{engine, devices};

    // Fills the device lists; face.ini's "usefastwdm" chooses the output path
    // and its saved choices are restored. face.ini is only read.
    void first_show() {
        IniFile face;
        face.load(in_program_folder("face.ini"));
        transport.FirstShow(face.get_int("Wave Devices", "usefastwdm", 0));
        saved.input = static_cast<int>(face.get_int("Wave Devices", "input", 0));
        saved.output = static_cast<int>(face.get_int("Wave Devices", "output", 0));
        saved.latency = static_cast<int>(face.get_int("Wave Devices", "latency", 35));
        saved.MonoStereo = face.get_bool("Wave Devices", "MonoStereo", true);
        saved.SampleFreq = static_cast<int>(face.get_int("Wave Devices", "SampleFreq", 3));
    }
    TransportSettings saved;
};

}  // namespace zestrano::cli
