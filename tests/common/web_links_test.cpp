#include <gtest/gtest.h>

#include <filesystem>

#include "common/program_folder.h"
#include "common/web_links.h"
#include "support/temp_folder.h"

using namespace zestrano;

TEST(WebLinks, HelpMenuEntriesInOrderWithTheSecondColumnFromEntrySix) {
    set_program_folder(test::bin_folder());
    const auto links = help_menu_links();
    const std::vector<std::string> captions = {"Audio File Editor / Convertor (wav / mp3)",
                                               "Guitar Power! (tabs, chords dictionary)",
                                               "Best Guitar Sites",
                                               "Top 100 guitars",
                                               "Top 50 guitar sites",
                                               "Zestrano HELP FOR VERY BEGINERS!",
                                               product_web_site(),
                                               "Digital Home Recording Studio on PC",
                                               "Creating professional guitar sound on PC",
                                               "5000 presets for Zestrano 3",
                                               "Best Distortion Pedals",
                                               "JOIN Zestrano User Group, 9000 members!"};
    ASSERT_EQ(links.size(), captions.size());
    for (std::size_t i = 0; i < links.size(); ++i) {
        EXPECT_EQ(links[i].caption, captions[i]);
        // Index 5, the sixth entry, is the only one that starts the second column.
        EXPECT_EQ(links[i].new_column, i == 5) << i;
        EXPECT_FALSE(links[i].icon.empty());
    }
}

TEST(WebLinks, EveryOwnPageShipsInTheProgramFolder) {
    set_program_folder(test::bin_folder());
    auto links = help_menu_links();
    // The product site is appended so its address is checked as well.
    links.push_back({"site", product_web_site(), "", false});
    for (const auto& link : links) {
        if (link.address.rfind("file://", 0) != 0) {
            EXPECT_EQ(link.address.rfind("https://", 0), 0u) << link.address;
            continue;
        }
        EXPECT_TRUE(std::filesystem::exists(link.address.substr(7))) << link.address;
    }
}
