/*
 * Checks the control classes' event rules. Slider clamps its position to its range and runs
 * on_change only when the position really moves. CheckBox runs on_click on every set, even an
 * unchanged one. ListBox runs on_change when the shown text changes and on_click on every
 * selection. Edit lets its key filter decide which keys reach the text, and a disabled Button
 * ignores clicks. Form finds placed controls by name, and its static first-show hook runs once per
 * window.
 */
#include <gtest/gtest.h>

#include "controls/control.h"
#include "controls/form.h"

using namespace zestrano;

TEST(Slider, ClampsAndRunsItsHandlerOnlyOnARealChange) {
    Slider s("s", 0, 100, 50, 5, 1);
    int runs = 0;
    s.on_change = [&] { ++runs; };
    struct Case {
        int set, position, runs;
    };
    // Setting 50 first fires nothing, so the slider starts at 50. Then 250 clamps to 100 and
    // fires, 101 clamps to 100 again and does not, and -7 clamps to 0 and fires.
    const Case cases[] = {{50, 50, 0}, {60, 60, 1}, {60, 60, 1}, {250, 100, 2}, {101, 100, 2}, {-7, 0, 3}, {0, 0, 3}};
    for (const Case& c : cases) {
        s.set_position(c.set);
        EXPECT_EQ(s.position(), c.position) << "set " << c.set;
        EXPECT_EQ(runs, c.runs) << "set " << c.set;
    }
}

TEST(CheckBox, RunsItsClickHandlerOnEverySet) {
    CheckBox box("b", "Off", false);
    int runs = 0;
    box.on_click = [&] { ++runs; };
    // The box is already unchecked, yet this set still runs the handler.
    box.set_checked(false);
    box.set_checked(true);
    box.set_checked(true);
    EXPECT_EQ(runs, 3);
    EXPECT_TRUE(box.checked());
}

TEST(ListBox, ChangeRunsWhenTheShownTextChangesClickOnEverySelection) {
    ListBox list("l", {"a", "b", "a"}, 0);
    int changes = 0, clicks = 0;
    list.on_change = [&] { ++changes; };
    list.on_click = [&] { ++clicks; };
    list.set_item_index(0);  // same text
    EXPECT_EQ(changes, 0);
    list.set_item_index(2);  // another entry with the same text
    EXPECT_EQ(changes, 0);
    list.set_item_index(1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(list.text(), "b");
    // An index outside the list clears the selection, and the shown text changes from "b" to
    // empty.
    list.set_item_index(99);  // outside: nothing selected, empty text
    EXPECT_EQ(list.item_index(), -1);
    EXPECT_EQ(list.text(), "");
    EXPECT_EQ(changes, 2);
    // Text not in the list keeps the index at -1 but still counts as a change.
    list.set_text("There is no Effects");
    EXPECT_EQ(list.item_index(), -1);
    EXPECT_EQ(changes, 3);
}

TEST(Edit, KeyFilterDecidesWhichKeysReachTheText) {
    Edit edit("e", "48");
    edit.on_key_press = [](char k) { return k >= '0' && k <= '9'; };
    EXPECT_FALSE(edit.type_key('a'));
    // The filter rejects backspace too, so only digits get through.
    EXPECT_FALSE(edit.type_key('\b'));
    EXPECT_TRUE(edit.type_key('0'));
    EXPECT_EQ(edit.text(), "480");
}

TEST(Button, DisabledButtonIgnoresClicks) {
    Button b("b", "Tune");
    int runs = 0;
    b.on_click = [&] { ++runs; };
    b.click();
    b.set_enabled(false);
    b.click();
    EXPECT_EQ(runs, 1);
}

TEST(Form, ViewsObserveControlsAndFirstShowingRunsTheHookOnce) {
    struct Window : Form {
        Window() : Form("TWindow", "Window", 100, 50) { place(slider, 1, 2, 3, 4); }
        Slider slider{"slider", 0, 10, 0};
    } window;
    int seen = 0;
    window.slider.observe([&](Control&) { ++seen; });
    window.slider.set_position(3);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(window.find("slider"), &window.slider);
    EXPECT_EQ(window.slider.bounds().left, 1);

    int hooks = 0;
    // The hook is static, so it is cleared afterwards to keep it out of other tests.
    Form::set_first_show_hook([&](Form&) { ++hooks; });
    window.Show();
    window.Close();
    // A second Show after Close does not run the hook again.
    window.Show();
    Form::set_first_show_hook(nullptr);
    EXPECT_EQ(hooks, 1);
    EXPECT_TRUE(window.visible());
}
