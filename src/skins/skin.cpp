/*
 * Reads a skin's INI file into per-section key maps and resolves the picture files it names.
 * load_skin copies five known sections, records the INI's folder and marks the skin usable only
 * when all five sections exist; value and picture then read those maps.
 */
#include "skins/skin.h"

#include <filesystem>

#include "common/ini_file.h"

namespace zestrano {

namespace fs = std::filesystem;

std::string Skin::value(const std::string& section, const std::string& key, const std::string& fallback) const {
    const auto s = sections.find(section);
    if (s == sections.end()) return fallback;
    const auto k = s->second.find(key);
    return k == s->second.end() ? fallback : k->second;
}

std::optional<std::string> Skin::picture(const std::string& role) const {
    const std::string name = value("PICTURES", role);
    if (name.empty() || folder.empty()) return std::nullopt;
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(folder, ec);
    if (ec) return std::nullopt;
    const fs::path full = fs::weakly_canonical(base / name, ec);
    if (ec) return std::nullopt;
    // Inside the skin folder only, links resolved.
    const auto rel = full.lexically_relative(base);
    // lexically_relative gives an empty path when base and full cannot be related, and a leading
    // ".." when full lies outside base, as with a name "../x.bmp"; both cases return nullopt.
    if (rel.empty() || rel.is_absolute() || *rel.begin() == "..") return std::nullopt;
    if (!fs::is_regular_file(full, ec)) return std::nullopt;
    return full.string();
}

Skin load_skin(const std::string& ini_path) {
    Skin skin;
    IniFile ini;
    if (!ini.load(ini_path)) return skin;
    skin.folder = fs::path(ini_path).parent_path().string();
    static const char* kSections[] = {"VERSION", "PICTURES", "FORMINFO", "SKINOBJECTS", "SKINCONTROLS"};
    bool all = true;
    for (const char* section : kSections) {
        if (!ini.has_section(section)) {
            all = false;
            // A missing section only clears usable; the other sections are still read.
            continue;
        }
        auto& values = skin.sections[section];
        for (const auto& key : ini.keys(section)) values[key] = ini.get_string(section, key, "");
    }
    skin.name = skin.value("VERSION", "skinname");
    skin.usable = all;
    return skin;
}

}  // namespace zestrano
