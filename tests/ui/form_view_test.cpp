/*
 * Tests the binding between a Form model and the Qt window built for it (ui::FormView). Each
 * control becomes a child widget named after the control and placed at its bounds. User input on a
 * widget updates the model and runs its handler, and model setters push their changes back to the
 * widget. Sample holds one control of each kind with a counter per handler. The Binder fixture
 * builds a fresh Sample and view for each test, and find looks widgets up by control name. Further
 * tests cover controls placed outside the client area, hints, closing, the first-showing hook, and
 * destroying the form and the view in either order.
 */
#include "ui/form_view.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

#include "ui/led_meter.h"
#include "ui/ui_support.h"

using namespace zestrano;

namespace {

// One control of every kind, with counters in its handlers.
struct Sample : Form {
    // Minimum 0, maximum 100, start 50: the model clamps 500 to 100, and one Right key moves 50 to
    // 51.
    Slider ScrollBar_A{"ScrollBar_A", 0, 100, 50, 1, 10};
    Slider TrackBar_V{"TrackBar_V", 1, 50, 35, 1, 5, Orientation::Vertical};
    CheckBox Box{"Box", " Mono / Stereo", true};
    ListBox List{"List", {"one", "two", "three"}, 0};
    // Index 3 starts checked (Radio_3), and the last argument gives the two columns checked in the
    // layout test.
    RadioGroup Radio{"Radio", "Frequency", {"22050", "32075", "44100", "48000"}, 3, 2};
    Button Go{"Go", "START"};
    UpDown Arrows{"Arrows"};
    Label Text{"Text", "Latency"};
    Edit Digits{"Digits", "256"};
    // Minimum, maximum, then where the second and third LED colours begin; the widget shows 30
    // LEDs, so 75 lights LED 23 onward in the second colour.
    Meter Level{"Level", 0, 100, 75, 90};
    // Has no bounds, so it is owned rather than placed; the test waits for three ticks within two
    // seconds.
    Timer Tick{"Tick", 10};
    Label Far{"Far", "outside"};  // beyond the client area, as a developer's panel
    // Both this and Far lie past the 320x260 client area, so they go to the extra-controls window.
    Slider ScrollBar_Far{"ScrollBar_Far", 0, 10, 5};

    // Each counter belongs to one handler, so the tests can check exact counts: one per user
    // action, plus one for each model setter that also fires the handler.
    int slider_changes = 0, box_clicks = 0, list_changes = 0, list_clicks = 0, radio_clicks = 0, go_clicks = 0, ups = 0,
        downs = 0, ticks = 0, closes = 0;

    // Class name, caption, width and height; the caption becomes the window title and the size the
    // view size.
    Sample() : Form("TSample", "Sample window", 320, 260) {
        place(ScrollBar_A, 10, 10, 200, 17);
        place(TrackBar_V, 280, 10, 24, 120);
        place(Box, 10, 34, 120, 20);
        place(List, 10, 60, 150, 22);
        place(Radio, 10, 90, 200, 60);
        place(Go, 10, 160, 80, 25);
        place(Arrows, 100, 160, 34, 20);
        place(Text, 140, 160, 100, 16);
        place(Digits, 10, 190, 60, 20);
        place(Level, 80, 190, 200, 10);
        own(Tick);
        place(Far, 400, 300, 80, 16);
        place(ScrollBar_Far, 400, 320, 120, 18);
        ScrollBar_A.on_change = [this] { ++slider_changes; };
        Box.on_click = [this] { ++box_clicks; };
        List.on_change = [this] { ++list_changes; };
        List.on_click = [this] { ++list_clicks; };
        Radio.on_click = [this] { ++radio_clicks; };
        Go.on_click = [this] { ++go_clicks; };
        Arrows.on_up = [this] { ++ups; };
        Arrows.on_down = [this] { ++downs; };
        // Returning false rejects the key, so only digits reach the model and the widget.
        Digits.on_key_press = [](char key) { return key >= '0' && key <= '9'; };
        Tick.on_timer = [this] { ++ticks; };
    }
    // Runs once each time the view's window is closed by the user.
    void FormClose() override { ++closes; }
};

// form is declared before view, so it is built first and destroyed last, and the view never
// outlives the form it refers to.
struct Binder : ::testing::Test {
    std::unique_ptr<Sample> form = std::make_unique<Sample>();
    std::unique_ptr<ui::FormView> view = std::make_unique<ui::FormView>(*form);
    template <class W>
    W* find(const char* name) {
        // findChild searches all descendants, so controls moved into the extra window are found
        // the same way; a missing widget is reported under its name.
        W* w = view->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
};

}  // namespace

TEST_F(Binder, OneWidgetPerControlAtItsBounds) {
    EXPECT_EQ(view->windowTitle(), "Sample window");
    EXPECT_EQ(view->size(), QSize(320, 260));
    EXPECT_EQ(find<QScrollBar>("ScrollBar_A")->geometry(), QRect(10, 10, 200, 17));
    auto* track = find<QSlider>("TrackBar_V");
    EXPECT_EQ(track->orientation(), Qt::Vertical);
    EXPECT_TRUE(track->invertedAppearance());  // minimum at the top
    EXPECT_EQ(track->value(), 35);
    EXPECT_EQ(find<QCheckBox>("Box")->text(), " Mono / Stereo");
    EXPECT_TRUE(find<QCheckBox>("Box")->isChecked());
    EXPECT_EQ(find<QComboBox>("List")->count(), 3);
    EXPECT_EQ(find<QGroupBox>("Radio")->title(), "Frequency");
    // A radio item's widget name is the group name, an underscore and the item index.
    EXPECT_TRUE(find<QRadioButton>("Radio_3")->isChecked());
    EXPECT_EQ(find<QPushButton>("Go")->text(), "START");
    EXPECT_EQ(find<QLabel>("Text")->text(), "Latency");
    EXPECT_EQ(find<QLineEdit>("Digits")->text(), "256");
    // One state per LED, 30 in all.
    EXPECT_EQ(find<ui::LedMeter>("Level")->states().size(), 30u);
    EXPECT_NE(find<QTimer>("Tick"), nullptr);

    // Two columns: the first two items in the first column, the rest in the second.
    const QPoint first = find<QRadioButton>("Radio_0")->pos(), second = find<QRadioButton>("Radio_1")->pos(),
                 third = find<QRadioButton>("Radio_2")->pos();
    EXPECT_EQ(first.x(), second.x());
    EXPECT_GT(second.y(), first.y());
    // Items fill a column top-down before the next column starts, so item 2 starts the second
    // column at the first row.
    EXPECT_GT(third.x(), first.x());
    EXPECT_EQ(third.y(), first.y());
}

TEST_F(Binder, UserInputRunsTheHandlersOnceAndTheModelDrivesTheWidgets) {
    view->show();
    // Key and mouse events are sent only after the window is really shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));

    auto* bar = find<QScrollBar>("ScrollBar_A");
    QTest::keyClick(bar, Qt::Key_Right);
    EXPECT_EQ(form->ScrollBar_A.position(), 51);
    EXPECT_EQ(form->slider_changes, 1);
    // The widget shows the clamped model value, not the requested one.
    form->ScrollBar_A.set_position(500);  // clamped by the model, shown by the widget
    EXPECT_EQ(bar->value(), 100);
    // A model setter also fires on_change, which makes the second count.
    EXPECT_EQ(form->slider_changes, 2);

    auto* box = find<QCheckBox>("Box");
    QTest::mouseClick(box, Qt::LeftButton);
    // The box started checked, so one click unchecks it.
    EXPECT_FALSE(form->Box.checked());
    EXPECT_EQ(form->box_clicks, 1);
    form->Box.set_checked(true);
    EXPECT_TRUE(box->isChecked());
    // set_checked fires on_click just as a user click does.
    EXPECT_EQ(form->box_clicks, 2);

    auto* list = find<QComboBox>("List");
    test::choose(list, 2);
    EXPECT_EQ(form->List.text(), "three");
    // on_change fires only when the chosen text differs, while on_click fires on every choice: one
    // change, two clicks.
    test::choose(list, 2);  // the same entry again: the text does not change
    EXPECT_EQ(form->list_changes, 1);
    EXPECT_EQ(form->list_clicks, 2);
    // An emptied list shows its text as placeholder text, not as an entry.
    form->List.clear();
    form->List.set_text("There is no Effects");
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(list->placeholderText(), "There is no Effects");

    QTest::mouseClick(find<QRadioButton>("Radio_1"), Qt::LeftButton);
    EXPECT_EQ(form->Radio.item_index(), 1);
    EXPECT_EQ(form->radio_clicks, 1);
    // Setting the index from the model checks the new button and unchecks the old one.
    form->Radio.set_item_index(2);
    EXPECT_TRUE(find<QRadioButton>("Radio_2")->isChecked());
    EXPECT_FALSE(find<QRadioButton>("Radio_1")->isChecked());

    auto* go = find<QPushButton>("Go");
    QTest::mouseClick(go, Qt::LeftButton);
    form->Go.set_enabled(false);
    EXPECT_FALSE(go->isEnabled());
    // A disabled button ignores the click, so go_clicks stays 1.
    QTest::mouseClick(go, Qt::LeftButton);
    EXPECT_EQ(form->go_clicks, 1);
    form->Go.set_caption("Wait...");
    EXPECT_EQ(go->text(), "Wait...");

    // UpDown becomes two tool buttons, named with _up and _down suffixes.
    QTest::mouseClick(find<QToolButton>("Arrows_up"), Qt::LeftButton);
    QTest::mouseClick(find<QToolButton>("Arrows_down"), Qt::LeftButton);
    QTest::mouseClick(find<QToolButton>("Arrows_down"), Qt::LeftButton);
    EXPECT_EQ(form->ups, 1);
    EXPECT_EQ(form->downs, 2);

    form->Text.set_caption("35 ms");
    EXPECT_EQ(find<QLabel>("Text")->text(), "35 ms");

    // Every typed key goes through the key rule; Backspace included.
    auto* digits = find<QLineEdit>("Digits");
    // '7' passes the digit rule and 'a' is refused; Backspace is refused too, so "256" only grows
    // to "2567".
    QTest::keyClicks(digits, "7a");
    QTest::keyClick(digits, Qt::Key_Backspace);
    EXPECT_EQ(form->Digits.text(), "2567");
    EXPECT_EQ(digits->text(), "2567");

    form->Level.set_value(150);  // above the maximum: full
    // At full scale the top LED shows the third colour.
    EXPECT_EQ(find<ui::LedMeter>("Level")->states().back(), ui::Led::Third);

    ASSERT_TRUE(test::wait_for([&] { return form->ticks >= 3; }, 2000));
    // Disabling the model timer stops the QTimer behind it.
    form->Tick.set_enabled(false);
    EXPECT_FALSE(find<QTimer>("Tick")->isActive());
}

TEST_F(Binder, ControlsOutsideTheClientAreaAreOfferedInAWindowOfTheirOwn) {
    QWidget* extra = view->extra_controls();
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(find<QLabel>("Far")->parentWidget(), extra);
    // Extra controls keep their relative places behind an 8-pixel margin: Far at (400,300) moves
    // to (8,8), and ScrollBar_Far, 20 pixels lower, moves to (8,28).
    EXPECT_EQ(find<QLabel>("Far")->geometry(), QRect(8, 8, 80, 16));
    EXPECT_EQ(find<QScrollBar>("ScrollBar_Far")->geometry(), QRect(8, 28, 120, 18));
    // Span of the extra controls plus both margins: width 520-400=120, height 338-300=38, each
    // plus 16.
    EXPECT_EQ(extra->size(), QSize(120 + 16, 38 + 16));
    // Controls inside the client area stay in the main window.
    EXPECT_EQ(find<QPushButton>("Go")->parentWidget(), view.get());

    form->Show();
    // Showing the form adds a single action to the view, which opens the extra window.
    ASSERT_EQ(view->actions().size(), 1);
    view->actions()[0]->trigger();
    EXPECT_TRUE(extra->isVisible());
    form->ScrollBar_Far.set_position(8);
    EXPECT_EQ(find<QScrollBar>("ScrollBar_Far")->value(), 8);
    // Closing the form also hides its extra window.
    form->Close();
    EXPECT_FALSE(extra->isVisible());
}

TEST_F(Binder, HintsShowOnlyWhileHintDisplayIsOn) {
    form->Go.set_hint(" Audio Input Device  ");
    EXPECT_EQ(find<QPushButton>("Go")->toolTip(), " Audio Input Device  ");
    // Turning hints off clears the tooltip but keeps the hint text on the model.
    form->Go.set_show_hint(false);
    EXPECT_EQ(find<QPushButton>("Go")->toolTip(), "");
    form->Digits.set_visible(false);
    EXPECT_TRUE(find<QLineEdit>("Digits")->isHidden());
}

TEST_F(Binder, ClosingTheWindowClosesTheFormWhichHidesIt) {
    int styled = 0;
    // The hook is static and applies to every view, so it only counts calls for this view and is
    // cleared at the end.
    ui::FormView::set_first_showing_hook([&](ui::FormView& w) { styled += &w == view.get(); });
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    // A user close runs FormClose once and marks the form hidden instead of destroying anything.
    view->close();
    EXPECT_EQ(form->closes, 1);
    EXPECT_FALSE(form->visible());
    EXPECT_FALSE(view->isVisible());
    form->Show();
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(styled, 1);  // the skin styles a window once, at its first showing
    ui::FormView::set_first_showing_hook(nullptr);
}

TEST_F(Binder, AnEditorWindowIsDestroyedWithItsForm) {
    view->set_delete_with_form(true);
    // The QPointer turns null once Qt deletes the released view, which shows the view went down
    // with the form.
    QPointer<ui::FormView> window = view.release();
    form->Show();
    form.reset();
    EXPECT_TRUE(window.isNull());

    // A view that goes first leaves the form's observers clean.
    auto other = std::make_unique<Sample>();
    auto other_view = std::make_unique<ui::FormView>(*other);
    other_view.reset();
    // These setters and Show would notify the view if it were still registered; they must run with
    // the view gone.
    other->ScrollBar_A.set_position(3);
    other->Show();
    other->Level.set_value(3);
}
