/*
 * Tests SkinList, unpack_skin_archive, skin pictures and the generated style sheet against zip
 * archives written with libzip into a temporary program folder. The fixture packs two skins, one
 * with a name starting with "@", which the tests treat as the wide skin that moves the slot check
 * boxes and the save button. The current skin is read from temp/skin.ini, so a second start reads
 * whatever the first unpacked or a test wrote there. Archives with escaping, absolute or
 * symbolic-link entries and a truncated copy must leave temp as it was.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <vector>

#include "app/chain_editor.h"
#include "common/program_folder.h"
#include "common/web_links.h"
#include "skins/skin_archive.h"
#include "skins/skin_list.h"
#include "skins/style_sheet.h"
#include "support/recording_dialogs.h"
#include "support/temp_folder.h"

using namespace zestrano;
namespace fs = std::filesystem;

namespace {

// The template has a %s for the skin name and one banner picture, and leaves the other sections
// empty.
const char* kIni = "[VERSION]\nskinname=%s\n[PICTURES]\nbanner=banner.png\n[FORMINFO]\n[SKINOBJECTS]\n[SKINCONTROLS]\n";

std::string ini_named(const std::string& name) {
    char buf[256];
    // snprintf fills in the name, and anything past 256 bytes would be cut off.
    std::snprintf(buf, sizeof buf, kIni, name.c_str());
    return buf;
}

// Writes a zip with the given entries (name -> content); `link` entries are symbolic links.
void make_zip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries,
              const std::string& link = {}) {
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    for (const auto& [name, content] : entries) {
        // zip_source_buffer is given freep = 1, so libzip takes ownership of this malloc'd copy.
        auto* copy = static_cast<char*>(malloc(content.size() + 1));
        memcpy(copy, content.data(), content.size());
        zip_source_t* src = zip_source_buffer(z, copy, content.size(), 1);
        const zip_int64_t index = zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << name;
        // 0120777 in the upper 16 bits of the external attributes is the Unix mode of a symbolic
        // link, so the entry's content becomes the link target.
        if (name == link) zip_file_set_external_attributes(z, index, 0, ZIP_OPSYS_UNIX, (0120777u << 16));
    }
    // libzip writes the archive only when it is closed, so a failed close means no usable file.
    ASSERT_EQ(zip_close(z), 0);
}

struct Skins : ::testing::Test {
    test::TempFolder home;
    test::RecordingDialogs dialogs;
    Engine engine;
    ChainEditor chain{engine};
    Button save{"spSkinButton17", " Save FX chain"};
    std::unique_ptr<SkinList> skins;

    void SetUp() override {
        set_program_folder(home.path());
        fs::create_directories(home.file("SKINS"));
        // The save button starts at left 100, which is the baseline for the later 92 and 100
        // checks.
        save.set_bounds(100, 420, 100, 24);
        make_zip(home.file("SKINS/vizezir.zip"), {{"skin.ini", ini_named("vizezir")}, {"banner.png", "png"}});
        make_zip(home.file("SKINS/vuvidore.zip"), {{"skin.ini", ini_named("@vuvidore")}, {"banner.png", "png2"}});
        skins = make_list();
    }
    std::unique_ptr<SkinList> make_list() {
        std::array<Control*, 16> boxes;
        // The 16 slot check boxes are handed to SkinList, which moves them when the skin changes
        // width.
        for (int n = 1; n <= 16; ++n) boxes[n - 1] = &chain.slot(n).spSkinCheckRadioBox;
        return std::make_unique<SkinList>(boxes, save);
    }
    void choose(const std::string& archive) {
        const auto& items = skins->ComboBox_SKINS.items();
        const auto it = std::find(items.begin(), items.end(), archive);
        ASSERT_NE(it, items.end()) << archive;
        // Selecting the row found by name applies that skin, the same way a user's choice does.
        skins->ComboBox_SKINS.set_item_index(static_cast<int>(it - items.begin()));
    }
    std::string temp_ini() { return test::read_bytes(home.file("temp/skin.ini")); }
};

}  // namespace

TEST_F(Skins, FirstStartUnpacksTheDefaultSecondStartUnpacksNothing) {
    skins->StartUp();
    EXPECT_EQ(skins->current().name, "vizezir");
    EXPECT_TRUE(skins->current().usable);
    EXPECT_EQ(skins->ComboBox_SKINS.items(),
              (std::vector<std::string>{"SKINS", "Download from Internet", "vizezir.zip", "vuvidore.zip"}));
    // A second list that finds temp/skin.ini already present reads it as it is and unpacks
    // nothing.
    test::write_bytes(home.file("temp/skin.ini"), ini_named("kept"));
    auto again = make_list();
    again->StartUp();
    EXPECT_EQ(again->current().name, "kept");
}

TEST_F(Skins, SwitchingToTheWideSkinAndBackMovesTheBoxesEightPixelsEachTime) {
    skins->StartUp();
    const int left = chain.slot(1).spSkinCheckRadioBox.bounds().left;
    EXPECT_EQ(chain.slot(1).spSkinCheckRadioBox.bounds().width, 48);
    choose("vuvidore.zip");
    EXPECT_EQ(skins->current().name, "@vuvidore");
    // The wide skin moves the boxes 8 pixels left, checked here on slot 16, and moves the save
    // button from 100 to 92.
    EXPECT_EQ(chain.slot(16).spSkinCheckRadioBox.bounds().left, left - 8);
    EXPECT_EQ(save.bounds().left, 92);
    choose("vizezir.zip");
    EXPECT_EQ(chain.slot(1).spSkinCheckRadioBox.bounds().width, 48);
    EXPECT_EQ(save.bounds().left, 100);
    choose("vuvidore.zip");
    // Applying the current skin again and re-running the layout must not shift anything a second
    // time, so the width stays 56 and left stays left - 8.
    skins->ApplySkin(home.file("SKINS/vuvidore.zip"));  // the same skin twice changes nothing
    skins->AdjustLayoutForSkin();
    EXPECT_EQ(chain.slot(1).spSkinCheckRadioBox.bounds().width, 56);
    EXPECT_EQ(chain.slot(1).spSkinCheckRadioBox.bounds().left, left - 8);
    // Each of the three choices through the list shows one message, while the direct ApplySkin
    // call shows none.
    ASSERT_EQ(dialogs.informations.size(), 3u);
    EXPECT_EQ(dialogs.informations[0], "You can download additional skins from " + product_web_site());
}

TEST_F(Skins, DownloadRowOpensThePageAndAppliesNothingAndOnlyZipsAreListed) {
    test::write_bytes(home.file("SKINS/notes.zip.txt"), "x");
    // Neither "notes.zip.txt" nor the upper-case "OTHER.ZIP" is listed, and the refresh renames
    // the download row.
    test::write_bytes(home.file("SKINS/OTHER.ZIP"), "x");
    skins->StartUp();
    skins->ComboBox_SKINS.set_item_index(0);  // refresh
    EXPECT_EQ(skins->ComboBox_SKINS.items(),
              (std::vector<std::string>{"SKINS", "Download From Internet", "vizezir.zip", "vuvidore.zip"}));
    const std::string before = temp_ini();
    skins->ComboBox_SKINS.set_item_index(1);
    EXPECT_EQ(dialogs.addresses, (std::vector<std::string>{product_web_site()}));
    // The download row opens the site without touching temp/skin.ini or showing the message.
    EXPECT_EQ(temp_ini(), before);
    EXPECT_TRUE(dialogs.informations.empty());
}

TEST_F(Skins, HostileOrBrokenArchivesLeaveTempAsItWas) {
    skins->StartUp();
    const std::string before = temp_ini();
    make_zip(home.file("SKINS/escape.zip"), {{"skin.ini", ini_named("evil")}, {"../outside.txt", "x"}});
    make_zip(home.file("SKINS/absolute.zip"), {{"skin.ini", ini_named("evil")}, {"/tmp/zestrano-abs.txt", "x"}});
    make_zip(home.file("SKINS/link.zip"), {{"skin.ini", ini_named("evil")}, {"pic.png", "/etc/passwd"}}, "pic.png");
    std::string whole = test::read_bytes(home.file("SKINS/vuvidore.zip"));
    test::write_bytes(home.file("SKINS/truncated.zip"), whole.substr(0, whole.size() / 2));
    for (const char* name : {"escape.zip", "absolute.zip", "link.zip", "truncated.zip"}) {
        // Each bad archive must return an error and leave temp/skin.ini byte for byte as before.
        EXPECT_NE(unpack_skin_archive(home.file(std::string("SKINS/") + name), home.file("temp")), "") << name;
        EXPECT_EQ(temp_ini(), before) << name;
    }
    // The escaping and absolute entries must not have been written anywhere.
    EXPECT_FALSE(fs::exists(home.file("outside.txt")));
    EXPECT_FALSE(fs::exists("/tmp/zestrano-abs.txt"));
    // Through the list: a warning, the previous skin stays.
    skins->ComboBox_SKINS.set_item_index(0);
    choose("escape.zip");
    EXPECT_EQ(skins->current().name, "vizezir");
    // Exactly one warning is shown for the bad archive, and the previous skin stays current.
    EXPECT_EQ(dialogs.warnings.size(), 1u);
    // No staging folders are left behind.
    for (const auto& e : fs::directory_iterator(home.path()))
        EXPECT_EQ(e.path().filename().string().find("unpacking"), std::string::npos);
}

TEST_F(Skins, PicturesOutsideTheSkinFolderAreNotFollowedAndIncompleteSkinsArePlain) {
    skins->StartUp();
    test::write_bytes(home.file("secret.png"), "x");
    test::write_bytes(home.file("temp/skin.ini"),
                      "[VERSION]\nskinname=x\n[PICTURES]\nbanner=banner.png\nbackground=../secret.png\n"
                      "abs=/etc/passwd\n[FORMINFO]\n[SKINOBJECTS]\n[SKINCONTROLS]\n");
    Skin skin = SkinList::load_current();
    EXPECT_TRUE(skin.usable);
    EXPECT_TRUE(skin.picture("banner").has_value());
    // Picture paths that climb out of the skin folder or are absolute give no picture.
    EXPECT_FALSE(skin.picture("background").has_value());
    EXPECT_FALSE(skin.picture("abs").has_value());
    test::write_bytes(home.file("temp/skin.ini"), "[VERSION]\nskinname=x\n[PICTURES]\n");
    // An ini that has only the version and an empty pictures section is not usable.
    EXPECT_FALSE(SkinList::load_current().usable);
}

TEST(SkinArchive, EntryNames) {
    const std::pair<const char*, bool> cases[] = {
        {"skin.ini", true},     {"pics/a.png", true},    {"a..b.png", true},  {"../x", false},
        {"a/../../x", false},   {"/etc/x", false},       {"C:/x", false},     {"a\\..\\x", false},
        {"", false},
    };
    // safe_entry_name accepts dots inside a name but rejects parent segments with either slash,
    // absolute paths, drive letters and the empty name.
    for (auto [name, ok] : cases) EXPECT_EQ(safe_entry_name(name), ok) << name;
}

TEST_F(Skins, StyleSheetUsesTheSkinsColoursAndPicturesAndIgnoresOddValues) {
    skins->StartUp();
    test::write_bytes(home.file("temp/skin.ini"),
                      "[VERSION]\nskinname=x\n[PICTURES]\nbanner=banner.png\nbutton=missing.png\n[FORMINFO]\n"
                      "window_color=#102030\ntext_color=red;} QWidget{color:#fff\n[SKINOBJECTS]\n"
                      "[SKINCONTROLS]\nled_3=#aa0000\n");
    const Skin skin = SkinList::load_current();
    const std::string css = skin_style_sheet(skin);
    EXPECT_NE(css.find("background-color: #102030"), std::string::npos);
    EXPECT_EQ(css.find("red;}"), std::string::npos);  // not a colour: the default is used
    // A picture whose file is not in the skin is left out of the style sheet.
    EXPECT_EQ(css.find("missing.png"), std::string::npos);
    EXPECT_EQ(skin_led_colours(skin).third, "#aa0000");
    // A default Skin gives an empty style sheet, which is the plain look.
    EXPECT_EQ(skin_style_sheet(Skin{}), "");  // the plain look
}

TEST_F(Skins, TheBundledSkinsUnpackWhole) {
    // Archives as the build packs them, not as this test writes them.
    struct Case {
        const char* archive;
        const char* name;
    };
    for (const Case c : {Case{"vizezir.zip", "vizezir"}, Case{"vuvidore.zip", "@vuvidore"}}) {
        // These archives come from the build's bin folder rather than from make_zip.
        EXPECT_EQ(skins->ApplySkin(test::bin_folder() + "/SKINS/" + c.archive), "") << c.archive;
        EXPECT_EQ(skins->current().name, c.name);
        EXPECT_TRUE(skins->current().usable) << c.archive;
        for (const char* role : {"background", "banner", "button", "slider_handle"})
            EXPECT_TRUE(skins->current().picture(role).has_value()) << c.archive << " " << role;
    }
}
