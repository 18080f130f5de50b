#pragma once
// The program's folder: face.ini, PRESETS/, SKINS/, temp/, html/ and the
// other files live here. Beside the executable unless --home or
// ZESTRANO_HOME names another folder.
#include <string>

namespace zestrano {

// The folder that holds the running executable.
std::string executable_folder();

// --home wins, then ZESTRANO_HOME, then the executable's folder.
std::string resolve_program_folder(const std::string& home_option);

// The program's folder for this process (set once at start-up).
const std::string& program_folder();
void set_program_folder(std::string folder);

// `name` inside the program's folder.
std::string in_program_folder(const std::string& name);

}  // namespace zestrano
