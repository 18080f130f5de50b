/*
 * Checks IniFile reading and saving. load returns false for a missing file, and getters fall back
 * to the default for absent keys or text they cannot parse. Saving keeps sections and keys it was
 * not asked to change, writes booleans as 0 or 1, and stores an empty string as a real empty
 * value.
 */
#include <gtest/gtest.h>

#include "common/ini_file.h"
#include "support/temp_folder.h"

using namespace zestrano;

TEST(IniFile, MissingFileAndOddValuesGiveTheDefaults) {
    test::TempFolder dir;
    IniFile ini;
    EXPECT_FALSE(ini.load(dir.file("none.ini")));
    EXPECT_EQ(ini.get_int("Wave Devices", "latency", 35), 35);
    test::write_bytes(dir.file("face.ini"), "[Wave Devices]\nlatency=abc\nMonoStereo=maybe\ninput=2\n");
    ASSERT_TRUE(ini.load(dir.file("face.ini")));
    // "abc" is not a number, so the default comes back.
    EXPECT_EQ(ini.get_int("Wave Devices", "latency", 35), 35);
    // "maybe" is not a boolean, so the default true comes back.
    EXPECT_TRUE(ini.get_bool("Wave Devices", "MonoStereo", true));
    EXPECT_EQ(ini.get_int("Wave Devices", "input", 0), 2);
}

TEST(IniFile, SaveKeepsOtherKeysAndWritesBooleansAsDigits) {
    test::TempFolder dir;
    const auto path = dir.file("face.ini");
    test::write_bytes(path, "[Other]\nkeep=yes\n[Default Preset]\nPath=x\n");
    IniFile ini;
    ini.load(path);
    ini.set_bool("Wave Devices", "MonoStereo", false);
    ini.set_string("Default Preset", "Path", "");
    ASSERT_EQ(ini.save(path), "");
    IniFile again;
    again.load(path);
    EXPECT_EQ(again.get_string("Other", "keep", ""), "yes");
    // The empty value set earlier is read back as empty, not as the default "ERROR".
    EXPECT_EQ(again.get_string("Default Preset", "Path", "ERROR"), "");
    EXPECT_NE(test::read_bytes(path).find("MonoStereo=0"), std::string::npos);
}
