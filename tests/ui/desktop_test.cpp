/*
 * Drives the real main window end to end with Qt Test. Each test starts from a fresh temporary
 * program folder that holds copies of the built html and SKINS folders, builds the window model
 * and then its view, and acts through clicks, keys and list choices. The checks cover both the
 * widgets and the model objects behind them. A RecordingDialogs made with the fixture captures
 * messages, file answers and opened addresses, so most tests need no real dialog; one test
 * installs the Qt dialogs and answers them through modal handlers. Presets a test needs are
 * written beforehand by a windowless engine, chain editor and preset store.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>

#include "app/main_window.h"
#include "common/ini_file.h"
#include "common/program_folder.h"
#include "common/web_links.h"
#include "effects/gain/gain.h"
#include "engine/catalogue.h"
#include "support/recording_dialogs.h"
#include "support/temp_folder.h"
#include "ui/led_meter.h"
#include "ui/main_window_view.h"
#include "ui/qt_dialogs.h"
#include "ui/ui_support.h"

using namespace zestrano;

namespace {

// Preset path written before the first-start test opens the window; that test expects the Gain
// setting stored in it to appear in slot 1.
constexpr const char* kF9 = "PRESETS/F9 - High Gain Distortion Noise Gate.pre";

// The main window with its function keys recorded on their way in.
struct RecordingForm1 : TForm1 {
    // Key codes in the order they arrived; the function-key test compares them with virtual-key
    // codes.
    std::vector<int> keys;
    // Records first and then delegates, so the base handling still runs for every key that gets
    // this far.
    void FormKeyUp(int key) override {
        keys.push_back(key);
        TForm1::FormKeyUp(key);
    }
};

// Member order matters: home and recorder are built before form and view and destroyed after them,
// so the window never outlives its program folder or the dialog sink that the recorder installs.
struct Desktop : ::testing::Test {
    test::TempFolder home;
    test::RecordingDialogs recorder;
    std::unique_ptr<RecordingForm1> form;
    std::unique_ptr<ui::MainWindowView> view;

    void SetUp() override {
        // Points the program at the temporary folder, so settings, presets and unpacked skins all
        // land there and every test starts with no saved settings.
        set_program_folder(home.path());
        std::filesystem::create_directories(home.file("PRESETS"));
        // The copy overload without an error_code throws if the build output lacks these folders,
        // which fails the test inside SetUp.
        std::filesystem::copy(test::bin_folder() + "/html", home.file("html"),
                              std::filesystem::copy_options::recursive);
        std::filesystem::copy(test::bin_folder() + "/SKINS", home.file("SKINS"),
                              std::filesystem::copy_options::recursive);
    }
    // The view is built over a reference to the form, so the view is released before the model it
    // refers to.
    void TearDown() override {
        view.reset();
        form.reset();
    }
    // Milliseconds from creating the window's model to the window on screen.
    double start() {
        // Timing starts before the model is created, so the span covers building the model,
        // building the view and the first exposure.
        QElapsedTimer clock;
        clock.start();
        form = std::make_unique<RecordingForm1>();
        view = std::make_unique<ui::MainWindowView>(*form);
        form->Show();
        // Waits until the window system reports the window as exposed; a slow expose is recorded
        // as a failure, but a time is still returned.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        // nsecsElapsed divided by 1e6 gives fractional milliseconds; for example, 1234567 ns
        // becomes 1.234567 ms.
        return static_cast<double>(clock.nsecsElapsed()) / 1e6;
    }
    ChainEditor& chain() { return form->chain(); }
    // Looks up a child of the view by its object name; a missing widget is reported with that
    // name, and nullptr is returned.
    template <class W>
    W* find(const std::string& name) {
        W* w = view->findChild<W*>(QString::fromStdString(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Slot widgets carry their slot number in their names; for example, list(3) finds
    // spSkinComboBox3.
    QComboBox* list(int n) { return find<QComboBox>("spSkinComboBox" + std::to_string(n)); }
    QCheckBox* box(int n) { return find<QCheckBox>("spSkinCheckRadioBox" + std::to_string(n)); }
    QPushButton* tune(int n) { return find<QPushButton>("spSkinButton" + std::to_string(n)); }
    // The direction is appended after an underscore, so arrow(3, "down") finds spSkinUpDown3_down.
    QToolButton* arrow(int n, const char* which) {
        return find<QToolButton>("spSkinUpDown" + std::to_string(n) + "_" + which);
    }
    // The window is found through the effect instance now in slot n, so after a move it follows
    // the instance rather than the slot number.
    ui::FormView* window_of(int n) { return view->editors().window_of(chain().instance(n)); }
    QComboBox* presets_list() { return find<QComboBox>("ComboBox_PRESETS"); }
    QComboBox* skins_list() { return find<QComboBox>("ComboBox_SKINS"); }
    // Picks the entry with that text from a list, as a user does.
    void choose_text(QComboBox* combo, const QString& text) {
        // findText gives -1 when no entry matches; the assertion then ends this helper and records
        // the failure.
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        test::choose(combo, index);
    }
    // Sound from the built-in demo guitar, meters only.
    void start_sound() {
        Transport& t = form->transport();
        // Finds a device's position in the model's list, which the combo box is expected to list
        // in the same order. A name that is absent yields the item count, because std::find
        // returns the end.
        const auto index_of = [](const ListBox& list, const char* name) {
            const auto& items = list.items();
            return static_cast<int>(std::find(items.begin(), items.end(), name) - items.begin());
        };
        test::choose(find<QComboBox>("ComboBox_waveIn"), index_of(t.ComboBox_waveIn, kDemoGuitarInput));
        test::choose(find<QComboBox>("ComboBox_waveOut"), index_of(t.ComboBox_waveOut, kMetersOnlyOutput));
        // START's effect shows up later; STOP becoming enabled is taken as the sign that audio
        // runs, with up to 10000 ms to get there.
        QTest::mouseClick(find<QPushButton>("BitBtn_Init"), Qt::LeftButton);
        ASSERT_TRUE(test::wait_for([&] { return find<QPushButton>("BitBtn_Reset")->isEnabled(); }, 10000));
    }
    // dynamic_cast yields nullptr when slot n is empty or holds another effect, and the tests
    // check for this before use.
    Tgain_form* gain_in(int n) { return dynamic_cast<Tgain_form*>(chain().instance(n)); }

    // Gain in slot 1, switched on, at the given mono position.
    void write_gain_preset(const std::string& name, int mono) {
        // A separate windowless engine, chain editor and preset store write the preset file, so it
        // already exists when the window under test starts.
        Engine engine;
        ChainEditor c{engine};
        PresetStore store{c};
        // The slot lists are filled and the chain is built before slot 1 is given its Gain row,
        // its On box and its mono position.
        c.FillSlotLists();
        c.RebuildChain();
        c.slot(1).spSkinComboBox.set_item_index(kRowGain);
        c.slot(1).spSkinCheckRadioBox.set_checked(true);
        dynamic_cast<Tgain_form*>(c.instance(1))->ScrollBar_Gain_Mono.set_position(mono);
        // SavePreset returns an empty string on success, and any other text is a message about the
        // failure.
        ASSERT_EQ(store.SavePreset(home.file(name)), "");
    }
};

}  // namespace

TEST_F(Desktop, FirstStartWithoutSettingsShowsTheDefaultsAndTheF9Preset) {
    // Written before start so that the first start can pick it up; the final check reads 60 back
    // from slot 1.
    write_gain_preset(kF9, 60);
    const double ms = start();
    std::cout << "main window up after " << ms << " ms\n";
    // Stores the startup time in the test report as whole milliseconds.
    RecordProperty("startup_ms", static_cast<int>(ms));

    EXPECT_EQ(view->windowTitle(), "Zestrano 3.04  (1997..2005)  ");
    EXPECT_EQ(view->size(), QSize(587, 572));
    EXPECT_TRUE(view->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(list(1)->currentText(), "Gain");
    EXPECT_EQ(box(1)->text(), "On");
    EXPECT_EQ(list(2)->currentText(), "--- select ---");
    EXPECT_EQ(box(2)->text(), "Off");
    EXPECT_EQ(list(2)->count(), 14);
    // Slot rows sit 24 pixels apart, starting at 16, so slot 16 is 15 rows down: 16 + 24 * 15 =
    // 376.
    EXPECT_EQ(tune(16)->geometry().top(), 16 + 24 * 15);
    EXPECT_EQ(tune(3)->toolTip(), "");  // hint text set, display off
    // Buttons 17 and 18 are the save and load buttons, and both captions begin with a space.
    EXPECT_EQ(find<QPushButton>("spSkinButton17")->text(), " Save FX chain");
    EXPECT_EQ(find<QPushButton>("spSkinButton18")->text(), " Load FX chain");
    EXPECT_EQ(gain_in(1)->ScrollBar_Gain_Mono.position(), 60);

    // The transport column at its defaults.
    EXPECT_EQ(find<QPushButton>("BitBtn_Init")->text(), " START");
    EXPECT_TRUE(find<QPushButton>("BitBtn_Init")->isEnabled());
    EXPECT_FALSE(find<QPushButton>("BitBtn_Reset")->isEnabled());
    EXPECT_TRUE(find<QCheckBox>("cbStereo")->isChecked());
    // The sample-rate radio buttons are named by index, and index 3 is the one checked without
    // saved settings.
    EXPECT_TRUE(find<QRadioButton>("rgSampleRate_3")->isChecked());
    EXPECT_EQ(find<QSlider>("TrackBar_Latency_Porog")->value(), 35);
    EXPECT_EQ(find<QSlider>("ScrollBar_waveInGain")->value(), 50);
    EXPECT_EQ(find<QComboBox>("ComboBox_waveIn")->currentIndex(), 0);
    EXPECT_EQ(find<QComboBox>("ComboBox_waveOut")->currentIndex(), 0);
    EXPECT_EQ(find<QComboBox>("ComboBox_waveIn")->toolTip(), " Audio Input Device  ");
    // The buffer-size field is hidden in the view, while the model still holds its value.
    EXPECT_TRUE(find<QLineEdit>("EditBufferSize")->isHidden());
    EXPECT_EQ(form->transport().EditBufferSize.text(), "480");
    // Slot 1 already has an editor window although none has been opened.
    ASSERT_NE(window_of(1), nullptr);
    EXPECT_FALSE(window_of(1)->isVisible());  // editor windows start hidden
    test::screenshot(view.get(), "main_window");
}

TEST_F(Desktop, ARestartShowsTheSavedDeviceChoices) {
    // A minimal settings file written before start: latency 12, MonoStereo 0, sample-rate index 1,
    // and an empty default preset path.
    test::write_bytes(home.file("face.ini"),
                      "[Wave Devices]\nlatency=12\nMonoStereo=0\nSampleFreq=1\n[Default Preset]\nPath=\n");
    start();
    EXPECT_TRUE(find<QRadioButton>("rgSampleRate_1")->isChecked());
    EXPECT_FALSE(find<QRadioButton>("rgSampleRate_3")->isChecked());
    // The model turns sample-rate index 1 into 32075 and MonoStereo 0 into one channel.
    EXPECT_EQ(form->transport().SampleRate, 32075);
    EXPECT_FALSE(find<QCheckBox>("cbStereo")->isChecked());
    EXPECT_EQ(form->transport().Channels, 1);
    EXPECT_EQ(find<QSlider>("TrackBar_Latency_Porog")->value(), 12);
    // The latency meter turns red from the limit on (LED 8 of 30 starts at 13.3 ms).
    form->transport().ProgressBar_Latency.set_value(50);
    // states() has one entry per LED; indexes 7 and 8 are LEDs 8 and 9, on either side of the
    // change of colour.
    const auto& leds = find<ui::LedMeter>("ProgressBar_Latency")->states();
    EXPECT_EQ(leds[7], ui::Led::Second);
    EXPECT_EQ(leds[8], ui::Led::Third);

    // The latency label shows the limit while the mouse is over its track bar.
    QWidget* limit = find<QSlider>("TrackBar_Latency_Porog");
    // Sending an enter event straight to the slider reproduces the pointer moving onto it without
    // a real mouse.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(limit, &enter);
    EXPECT_EQ(find<QLabel>("Label_Latency_Porog")->text(), "12 ms");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(limit, &leave);
    EXPECT_EQ(find<QLabel>("Label_Latency_Porog")->text(), "Latency");

    // A choice made in the window is what the next start finds.
    QTest::mouseClick(find<QRadioButton>("rgSampleRate_2"), Qt::LeftButton);
    // The click changes the model at once, before anything is saved.
    EXPECT_EQ(form->transport().SampleRate, 44100);
    // Closing the view writes the settings; they are read back with defaults of -1 or true, which
    // a missing key would return.
    view->close();
    IniFile saved;
    ASSERT_TRUE(saved.load(home.file("face.ini")));
    EXPECT_EQ(saved.get_int("Wave Devices", "SampleFreq", -1), 2);
    EXPECT_EQ(saved.get_int("Wave Devices", "latency", -1), 12);
    // false matches the mono setting written at the start, which the window kept.
    EXPECT_EQ(saved.get_bool("Wave Devices", "MonoStereo", true), false);
}

TEST_F(Desktop, StartAndStopOnTheBuiltInDevicesMoveTheMetersAndNeverFreezeTheWindow) {
    start();
    Transport& t = form->transport();
    // The same device choice as start_sound, made here by hand so that a switched-on Gain in slot
    // 1 is added before START.
    const auto index_of = [](const ListBox& list, const char* name) {
        const auto& items = list.items();
        return static_cast<int>(std::find(items.begin(), items.end(), name) - items.begin());
    };
    test::choose(find<QComboBox>("ComboBox_waveIn"), index_of(t.ComboBox_waveIn, kDemoGuitarInput));
    test::choose(find<QComboBox>("ComboBox_waveOut"), index_of(t.ComboBox_waveOut, kMetersOnlyOutput));
    test::choose(list(1), kRowGain);
    QTest::mouseClick(box(1), Qt::LeftButton);

    // The longest time the window thread went without handling its events.
    QElapsedTimer since_last;
    qint64 longest_gap = 0;
    QTimer heartbeat;
    // Each 10 ms tick records the time since the previous tick; a tick that arrives late means the
    // event loop was blocked, and a 950 ms gap, for example, fails the check below.
    QObject::connect(&heartbeat, &QTimer::timeout, [&] { longest_gap = std::max(longest_gap, since_last.restart()); });
    since_last.start();
    heartbeat.start(10);

    auto* start_button = find<QPushButton>("BitBtn_Init");
    auto* stop_button = find<QPushButton>("BitBtn_Reset");
    // START is clicked while the heartbeat runs, so any blocking in START or STOP shows up as a
    // long gap.
    QTest::mouseClick(start_button, Qt::LeftButton);
    ASSERT_TRUE(test::wait_for([&] { return stop_button->isEnabled(); }, 10000));
    // While audio runs, START stays disabled and the device and sample-rate controls are locked.
    EXPECT_EQ(start_button->text(), "START");
    EXPECT_FALSE(start_button->isEnabled());
    EXPECT_FALSE(find<QComboBox>("ComboBox_waveIn")->isEnabled());
    EXPECT_FALSE(find<QGroupBox>("rgSampleRate")->isEnabled());
    EXPECT_EQ(t.AudioRunning, 1);

    auto* in_meter = find<ui::LedMeter>("ProgressBar_inlevel");
    auto* out_meter = find<ui::LedMeter>("ProgressBar_outlevel");
    // Both meters must move within 5000 ms, which shows that the demo input reaches the output
    // side of the chain.
    EXPECT_TRUE(test::wait_for([&] { return in_meter->value() > 0 && out_meter->value() > 0; }, 5000))
        << "input " << in_meter->value() << ", output " << out_meter->value();
    EXPECT_TRUE(find<QLabel>("Label_delay")->text().startsWith("Latency "));
    test::screenshot(view.get(), "main_window_running");

    QTest::mouseClick(stop_button, Qt::LeftButton);
    // STOP disables itself at once, while the rest of the stop completes later.
    EXPECT_FALSE(stop_button->isEnabled());
    ASSERT_TRUE(test::wait_for([&] { return start_button->isEnabled(); }, 10000));
    EXPECT_TRUE(find<QComboBox>("ComboBox_waveIn")->isEnabled());
    EXPECT_EQ(t.AudioRunning, 0);
    heartbeat.stop();
    // STOP waits 1 s and then 2 s between its steps; none of it on the window thread.
    EXPECT_LT(longest_gap, 900);
    std::cout << "longest pause of the window thread during START and STOP: " << longest_gap << " ms\n";

    // Closing while running stops at once, without STOP's waits.
    QTest::mouseClick(start_button, Qt::LeftButton);
    ASSERT_TRUE(test::wait_for([&] { return stop_button->isEnabled(); }, 10000));
    QElapsedTimer closing;
    closing.start();
    view->close();
    EXPECT_LT(closing.elapsed(), 900);
    EXPECT_EQ(t.AudioRunning, 0);
    // The close while running still wrote the settings file.
    EXPECT_TRUE(std::filesystem::exists(home.file("face.ini")));
}

TEST_F(Desktop, SlotsAreChosenSwitchedAndMovedThroughTheWidgets) {
    start();
    // A Gain chosen in slot 3 gets its instance and its editor window at once.
    test::choose(list(3), kRowGain);
    Effect* gain = chain().instance(3);
    ASSERT_NE(gain_in(3), nullptr);
    EXPECT_NE(window_of(3), nullptr);
    QTest::mouseClick(box(3), Qt::LeftButton);
    EXPECT_EQ(box(3)->text(), "On");
    // The engine's switches are counted from zero, so slot 3 is on(2).
    EXPECT_EQ(form->engine().on(2), 1);
    gain_in(3)->ScrollBar_Gain_Mono.set_position(70);
    QTest::mouseClick(tune(3), Qt::LeftButton);
    ui::FormView* window = window_of(3);

    // Down by the arrow: the pointer follows by one row.
    QCursor::setPos(200, 300);
    // The pointer starts at a known spot, so the one-row jump can be measured: 300 + 24 = 324.
    QTest::mouseClick(arrow(3, "down"), Qt::LeftButton);
    EXPECT_EQ(QCursor::pos(), QPoint(200, 324));
    EXPECT_EQ(list(3)->currentText(), "--- select ---");
    EXPECT_EQ(box(3)->text(), "Off");
    EXPECT_FALSE(box(3)->isChecked());
    EXPECT_EQ(list(4)->currentText(), "Gain");
    EXPECT_EQ(box(4)->text(), "On");
    // The same instance moves, with its settings and its open window, rather than a fresh copy.
    EXPECT_EQ(chain().instance(4), gain);
    EXPECT_EQ(gain_in(4)->ScrollBar_Gain_Mono.position(), 70);
    EXPECT_EQ(window_of(4), window);
    EXPECT_TRUE(window->isVisible());

    // Up by a right click on the upper half of the Tune button; the lower half moves down.
    QTest::mouseClick(tune(4), Qt::RightButton, {}, QPoint(10, tune(4)->height() / 2 - 1));
    EXPECT_EQ(chain().instance(3), gain);
    EXPECT_EQ(QCursor::pos(), QPoint(200, 300));
    // height / 2 is the first pixel row of the lower half, while the previous click at height / 2
    // - 1 was the last row of the upper half.
    QTest::mouseClick(tune(3), Qt::RightButton, {}, QPoint(10, tune(3)->height() / 2));
    EXPECT_EQ(chain().instance(4), gain);
    EXPECT_EQ(QCursor::pos(), QPoint(200, 324));

    // The first slot cannot go up, nor the last one down; the pointer stays.
    test::choose(list(1), kRowGain);
    test::choose(list(16), kRowGain);
    Effect* top = chain().instance(1);
    Effect* bottom = chain().instance(16);
    // Moves at the ends are ignored: up from slot 1 by its arrow, and down from slot 16 by a click
    // two pixels above the bottom of its Tune button.
    QTest::mouseClick(arrow(1, "up"), Qt::LeftButton);
    QTest::mouseClick(tune(16), Qt::RightButton, {}, QPoint(10, tune(16)->height() - 2));
    EXPECT_EQ(chain().instance(1), top);
    EXPECT_EQ(chain().instance(16), bottom);
    EXPECT_EQ(QCursor::pos(), QPoint(200, 324));
    // chain_gate is still true after all the moves.
    EXPECT_TRUE(form->engine().chain_gate());

    // Choosing another effect replaces the instance and its window.
    QPointer<ui::FormView> old_window = window_of(1);
    // QPointer turns null once the old window is deleted, which is how its removal is observed.
    test::choose(list(1), kRowEmpty);
    EXPECT_EQ(chain().instance(1), nullptr);
    EXPECT_TRUE(old_window.isNull());
}

TEST_F(Desktop, TuneOpensTheSlotsOwnWindowAndClosingHidesIt) {
    start();
    test::choose(list(2), kRowGain);
    test::choose(list(5), kRowGain);
    QTest::mouseClick(tune(4), Qt::LeftButton);  // an empty slot: nothing opens
    QTest::mouseClick(tune(5), Qt::LeftButton);
    ui::FormView* five = window_of(5);
    // Polls with the default timeout, since the window may become visible only after the click
    // returns.
    ASSERT_TRUE(test::wait_for([&] { return five->isVisible(); }));
    EXPECT_FALSE(window_of(2)->isVisible());
    EXPECT_EQ(five->windowTitle(), "Gain");
    EXPECT_EQ(tune(5)->text(), "Tune");
    EXPECT_TRUE(tune(5)->isEnabled());

    // A change in the window reaches the effect that runs in slot 5.
    QTest::mouseClick(box(5), Qt::LeftButton);
    // The slider is found in the editor window under the control's own model name.
    auto* mono = five->findChild<QAbstractSlider*>("ScrollBar_Gain_Mono");
    ASSERT_NE(mono, nullptr);
    QTest::keyClick(mono, Qt::Key_PageUp);
    // PageUp on the widget must move the model's position away from 50.
    EXPECT_NE(gain_in(5)->ScrollBar_Gain_Mono.position(), 50);
    // A single sample of 1000 passed through the engine callback must come out changed, showing
    // that the switched-on Gain in slot 5 acts on the signal.
    float sample = 1000.0f;
    form->engine().EngineCallback(1, 48000, 1, &sample);
    EXPECT_NE(sample, 1000.0f);

    // Closing only hides the window: the model's visible flag follows, and Tune shows the same
    // window object again.
    five->close();
    EXPECT_FALSE(five->isVisible());
    EXPECT_FALSE(chain().instance(5)->visible());
    QTest::mouseClick(tune(5), Qt::LeftButton);
    EXPECT_EQ(window_of(5), five);
    EXPECT_TRUE(five->isVisible());
}

TEST_F(Desktop, FunctionKeysReachTheMainWindowFromAnyOfItsControls) {
    start();
    QTest::keyClick(list(7), Qt::Key_F5);
    QTest::keyClick(find<QPushButton>("spSkinButton17"), Qt::Key_F12);
    // F5 from a slot list and F12 from the save button reach FormKeyUp; the plain A key on a check
    // box is not recorded.
    QTest::keyClick(box(1), Qt::Key_A);
    test::choose(list(2), kRowGain);
    QTest::keyClick(window_of(2), Qt::Key_F3);            // another window's key is its own
    EXPECT_EQ(form->keys, (std::vector<int>{116, 123}));  // F5 and F12 as virtual-key codes
}

TEST_F(Desktop, SaveThenLoadRoundTripThroughTheButtonsAndDialogs) {
    // The real Qt dialogs are installed for this test, and the recorder is put back at the end so
    // that later dialogs are captured again.
    ui::QtDialogs qt_dialogs;
    set_dialogs(&qt_dialogs);
    start();
    test::choose(list(2), kRowGain);
    QTest::mouseClick(box(2), Qt::LeftButton);
    gain_in(2)->ScrollBar_Gain_Mono.set_position(70);

    QString seen_title, seen_folder;
    QStringList seen_filters;
    // The handler set here acts on the QFileDialog that the save button opens next.
    test::when_modal("QFileDialog", [&](QWidget* w) {
        auto* dialog = static_cast<QFileDialog*>(w);
        seen_title = dialog->windowTitle();
        seen_folder = dialog->directory().absolutePath();
        seen_filters = dialog->nameFilters();
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        QTest::keyClicks(name, "round trip");  // no extension typed
        QTest::keyClick(name, Qt::Key_Return);
    });
    QTest::mouseClick(find<QPushButton>("spSkinButton17"), Qt::LeftButton);
    // The typed name gained the .pre extension, and the file went into the PRESETS folder that the
    // dialog opened in.
    const std::string saved = home.file("PRESETS/round trip.pre");
    ASSERT_TRUE(std::filesystem::exists(saved));
    // The exact byte count ties the test to the preset format, so any change to what a preset
    // stores changes this number.
    EXPECT_EQ(std::filesystem::file_size(saved), 13188u);
    EXPECT_EQ(seen_title, "Save file");
    EXPECT_EQ(seen_folder.toStdString(), home.file("PRESETS"));
    EXPECT_EQ(seen_filters, QStringList{"Presets (*.pre)"});
    EXPECT_EQ(find<QPushButton>("spSkinButton17")->text(), "Save FX chain");
    // Saving does not make the file the current preset; the load below does.
    EXPECT_EQ(form->presets().CurrentPresetPath(), "");

    // Saving over it asks first; "No" keeps the file and the dialog, which is then cancelled.
    test::when_modal("QFileDialog", [&](QWidget* w) {
        auto* name = w->findChild<QLineEdit*>("fileNameEdit");
        QTest::keyClicks(name, "round trip.pre");
        // The overwrite question comes up while the file dialog is still open; after No, the
        // dialog stays, and a 50 ms timer rejects it.
        test::when_modal("QMessageBox", [w](QWidget* question) {
            QTest::mouseClick(static_cast<QMessageBox*>(question)->button(QMessageBox::No), Qt::LeftButton);
            QTimer::singleShot(50, w, [w] { static_cast<QFileDialog*>(w)->reject(); });
        });
        QTest::keyClick(name, Qt::Key_Return);
    });
    // The position is moved to 20 before the cancelled save, so the load can show that the file
    // still holds 70.
    gain_in(2)->ScrollBar_Gain_Mono.set_position(20);
    QTest::mouseClick(find<QPushButton>("spSkinButton17"), Qt::LeftButton);

    // Load it back: a fresh Gain in slot 2 with the saved settings.
    QString message;
    test::when_modal("QFileDialog", [&](QWidget* w) {
        auto* dialog = static_cast<QFileDialog*>(w);
        seen_title = dialog->windowTitle();
        seen_folder = dialog->directory().absolutePath();
        // The handler for the information box is set before the file is chosen, so it is ready
        // when the load reports; its text is kept and OK is pressed.
        test::when_modal("QMessageBox", [&](QWidget* box) {
            message = static_cast<QMessageBox*>(box)->text();
            QTest::mouseClick(static_cast<QMessageBox*>(box)->button(QMessageBox::Ok), Qt::LeftButton);
        });
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        QTest::keyClicks(name, "round trip.pre");
        QTest::keyClick(name, Qt::Key_Return);
    });
    QTest::mouseClick(find<QPushButton>("spSkinButton18"), Qt::LeftButton);
    EXPECT_EQ(seen_title, "Open file");
    EXPECT_EQ(seen_folder.toStdString(), home.file("PRESETS"));
    EXPECT_TRUE(message.startsWith("Fast FX chain load: press F1 .. F12.\n")) << message.toStdString();
    EXPECT_EQ(form->presets().CurrentPresetPath(), saved);
    ASSERT_NE(gain_in(2), nullptr);
    // The value is 70, not 20, because the cancelled overwrite left the first save untouched.
    EXPECT_EQ(gain_in(2)->ScrollBar_Gain_Mono.position(), 70);
    EXPECT_EQ(box(2)->text(), "On");
    EXPECT_EQ(list(2)->currentText(), "Gain");
    EXPECT_EQ(find<QPushButton>("spSkinButton18")->text(), "Load FX chain");
    set_dialogs(&recorder);
}

TEST_F(Desktop, EveryEffectOfTheCatalogueGetsItsWindow) {
    start();
    // Every row from 1 to count is tried in slot 1, and row 0 is not.
    const EffectCatalogue* catalogue = FillCatalogue();
    int windows = 0;
    for (int row = 1; row <= catalogue->count; ++row) {
        test::choose(list(1), row);
        Effect* effect = chain().instance(1);
        if (!effect) continue;  // a row whose effect has not been built yet
        QTest::mouseClick(tune(1), Qt::LeftButton);
        ui::FormView* window = window_of(1);
        ASSERT_NE(window, nullptr) << catalogue->names[row];
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        EXPECT_EQ(window->windowTitle().toStdString(), effect->caption());
        // The window's size is the effect's client area.
        EXPECT_EQ(window->size(), QSize(effect->client_width(), effect->client_height()));
        for (Control* c : effect->controls()) {
            // Timers get no widget, so only the other controls must be found by name.
            if (c->kind() != ControlKind::Timer) {
                EXPECT_NE(window->widget(c->name()), nullptr) << c->name();
            }
        }
        QTest::qWait(window->findChild<QWidget*>("WebBrowser1") ? 1500 : 50);  // a page paints late
        test::screenshot(window, "editor_" + std::to_string(row) + "_" + effect->name());
        // A window with extra controls opens them through its first action, and that second window
        // is captured as well.
        if (QWidget* more = window->extra_controls()) {
            window->actions().front()->trigger();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(more));
            test::screenshot(more, "editor_" + std::to_string(row) + "_" + effect->name() + "_more");
        }
        ++windows;
    }
    // At least one effect must have been built, or the loop checked nothing.
    EXPECT_GE(windows, 1);
}

TEST_F(Desktop, FunctionKeysLoadTheirPresetWhicheverWidgetHasTheFocus) {
    write_gain_preset("PRESETS/F1 - Clean.pre", 60);
    write_gain_preset("PRESETS/F10 - Lead.pre", 80);
    write_gain_preset("PRESETS/F1x.pre", 20);  // no space after "F1": never F1's
    start();
    struct Case {
        std::function<QWidget*()> focus;
        Qt::Key key;
        int position;
        const char* shown;
    };
    // Each case puts the key on a different kind of widget, and the load must happen in every
    // case.
    const Case cases[] = {
        {[&] { return list(7); }, Qt::Key_F1, 60, "F1 - Clean.pre"},
        {[&] { return presets_list(); }, Qt::Key_F10, 80, "F10 - Lead.pre"},
        {[&] { return find<QPushButton>("spSkinMenuButton1"); }, Qt::Key_F1, 60, "F1 - Clean.pre"},
        {[&] { return box(16); }, Qt::Key_F10, 80, "F10 - Lead.pre"},
    };
    for (const Case& c : cases) {
        QTest::keyClick(c.focus(), c.key);
        ASSERT_NE(gain_in(1), nullptr) << c.shown;
        EXPECT_EQ(gain_in(1)->ScrollBar_Gain_Mono.position(), c.position) << c.shown;
        EXPECT_EQ(presets_list()->currentText(), c.shown);
        // The current path is the file under PRESETS whose name the list shows.
        EXPECT_EQ(form->presets().CurrentPresetPath(), home.file(std::string("PRESETS/") + c.shown));
    }
    // Also from an open drop-down list.
    list(3)->showPopup();
    ASSERT_TRUE(test::wait_for([&] { return list(3)->view()->isVisible(); }));
    // The key goes to the popup's view, not to the main window's own widgets.
    QTest::keyClick(list(3)->view(), Qt::Key_F1);
    list(3)->hidePopup();
    // This is the F1 preset's 60 again, after the last case had loaded F10's 80.
    EXPECT_EQ(gain_in(1)->ScrollBar_Gain_Mono.position(), 60);
    EXPECT_TRUE(recorder.informations.empty());  // a key loads without the message
}

TEST_F(Desktop, ChoosingAPresetFromTheListShowsTheMessageRowOneOpensTheSite) {
    write_gain_preset("PRESETS/F2 - Crunch.pre", 70);
    start();
    QComboBox* presets = presets_list();
    // Two fixed rows plus the one preset written before start give 3 entries.
    ASSERT_EQ(presets->count(), 3);
    EXPECT_EQ(presets->currentText(), "PRESETS (Click to refresh list)");
    EXPECT_EQ(presets->itemText(0), "PRESETS (Click to refresh list)");
    EXPECT_EQ(presets->itemText(1), "Download From Internet 2000 presets");

    // Row 1 only opens the web site: no preset is loaded, and no message is shown.
    test::choose(presets, 1);
    EXPECT_EQ(recorder.addresses, std::vector<std::string>{product_web_site()});
    EXPECT_EQ(chain().instance(1), nullptr);
    EXPECT_EQ(form->presets().CurrentPresetPath(), "");
    EXPECT_TRUE(recorder.informations.empty());

    // A preset chosen from the list loads and, unlike one loaded by a function key, shows the
    // download hint.
    choose_text(presets, "F2 - Crunch.pre");
    ASSERT_NE(gain_in(1), nullptr);
    EXPECT_EQ(gain_in(1)->ScrollBar_Gain_Mono.position(), 70);
    EXPECT_EQ(recorder.informations,
              std::vector<std::string>{"You can download additional presets from " + product_web_site()});

    // Row 0 refreshes the list.
    write_gain_preset("PRESETS/F3 - Later.pre", 30);
    test::choose(presets, 0);
    // After a refresh, row 1 carries the shorter caption.
    EXPECT_EQ(presets->itemText(1), "Download From Internet");
    // The index is 2 or more because rows 0 and 1 are fixed.
    EXPECT_GE(presets->findText("F3 - Later.pre"), 2);
    EXPECT_EQ(presets->currentIndex(), 0);
    // The refresh opened no address, so only the one from row 1 is recorded.
    EXPECT_EQ(recorder.addresses.size(), 1u);
}

TEST_F(Desktop, FirstStartUnpacksTheDefaultSkinTheSecondUnpacksNothing) {
    start();
    const std::string banner_file = home.file("temp/banner.png");
    // The first start unpacked the default skin into the temp folder under the program folder.
    ASSERT_TRUE(std::filesystem::exists(home.file("temp/skin.ini")));
    ASSERT_TRUE(std::filesystem::exists(banner_file));
    EXPECT_EQ(form->skins().current().name, "vizezir");
    EXPECT_TRUE(view->styleSheet().contains("#2e3138"));  // the skin's window colour
    EXPECT_EQ(skins_list()->itemText(0), "SKINS");
    EXPECT_GE(skins_list()->findText("vizezir.zip"), 2);
    EXPECT_GE(skins_list()->findText("vuvidore.zip"), 2);
    auto* banner = find<QLabel>("Image1");
    // A pixel near the corner of the unpacked image is the reference for what the banner shows.
    const QColor skin_banner = QImage(QString::fromStdString(banner_file)).pixelColor(2, 2);
    EXPECT_EQ(banner->pixmap().toImage().pixelColor(2, 2), skin_banner);

    // Unpacking again would bring the banner back.
    view.reset();
    // The form is released after the view that refers to it, as in TearDown.
    form.reset();
    std::filesystem::remove(banner_file);
    start();
    // The banner stays gone, so nothing was unpacked, yet the skin's name and colours are
    // restored.
    EXPECT_FALSE(std::filesystem::exists(banner_file));
    EXPECT_EQ(form->skins().current().name, "vizezir");
    EXPECT_TRUE(view->styleSheet().contains("#2e3138"));
    banner = find<QLabel>("Image1");
    EXPECT_NE(banner->pixmap().toImage().pixelColor(2, 2), skin_banner);  // the drawn one
}

TEST_F(Desktop, SwitchingSkinsMovesTheOnOffBoxesAndRestylesTheMainWindowAtOnce) {
    start();
    test::choose(list(1), kRowDelay);
    QTest::mouseClick(tune(1), Qt::LeftButton);
    ui::FormView* first = window_of(1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(first));
    const QString vizezir_sheet = view->styleSheet();
    // An editor window takes the main window's style sheet as it stands when the window is first
    // shown.
    EXPECT_EQ(first->styleSheet(), vizezir_sheet);
    test::screenshot(view.get(), "skin_vizezir_main");
    test::screenshot(first, "skin_vizezir_editor");

    struct Step {
        const char* archive;
        int left, width, save_left;
        const char* window_colour;
    };
    // Three switches check both a return to the first skin and a second move away; each step gives
    // that skin's box position, box width, save-button position and window colour.
    const Step steps[] = {
        {"vuvidore.zip", 8, 56, 0, "#14262c"},
        {"vizezir.zip", 16, 48, 8, "#2e3138"},
        {"vuvidore.zip", 8, 56, 0, "#14262c"},
    };
    for (const Step& step : steps) {
        choose_text(skins_list(), step.archive);
        for (int n : {1, 16}) {
            EXPECT_EQ(box(n)->geometry().left(), step.left) << step.archive << " box " << n;
            EXPECT_EQ(box(n)->width(), step.width) << step.archive << " box " << n;
        }
        EXPECT_EQ(find<QPushButton>("spSkinButton17")->geometry().left(), step.save_left) << step.archive;
        EXPECT_TRUE(view->styleSheet().contains(step.window_colour)) << step.archive;
    }
    // A skin chosen from the list reports its name with a leading @, unlike the one found at
    // start.
    EXPECT_EQ(form->skins().current().name, "@vuvidore");
    // Each of the 3 switches showed one download hint.
    EXPECT_EQ(recorder.informations.size(), 3u);
    EXPECT_EQ(recorder.informations.back(), "You can download additional skins from " + product_web_site());
    EXPECT_EQ(recorder.addresses.size(), 0u);

    // A window shown before keeps its look; one first shown now takes the new skin.
    EXPECT_EQ(first->styleSheet(), vizezir_sheet);
    test::choose(list(2), kRowReverberator);
    QTest::mouseClick(tune(2), Qt::LeftButton);
    ui::FormView* second = window_of(2);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(second));
    EXPECT_EQ(second->styleSheet(), view->styleSheet());
    test::screenshot(view.get(), "skin_vuvidore_main");
    test::screenshot(second, "skin_vuvidore_editor");

    // "Download From Internet" opens the page and applies nothing.
    test::choose(skins_list(), 0);  // refreshes the list
    // Row 1 opens the site and applies nothing, and it adds no fourth message.
    test::choose(skins_list(), 1);
    EXPECT_EQ(recorder.addresses, std::vector<std::string>{product_web_site()});
    EXPECT_EQ(form->skins().current().name, "@vuvidore");
    EXPECT_EQ(recorder.informations.size(), 3u);
}

TEST_F(Desktop, HelpMenuShowsTheLinksInOrderInTwoColumns) {
    start();
    QTest::mouseClick(find<QPushButton>("spSkinMenuButton1"), Qt::LeftButton);
    auto* menu = view->findChild<QMenu*>("spSkinPopupMenu1");
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(test::wait_for([&] { return menu->isVisible(); }));
    const std::string captions[] = {
        "Audio File Editor / Convertor (wav / mp3)",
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
        "JOIN Zestrano User Group, 9000 members!",
    };
    std::vector<QToolButton*> entries;
    // Entries are named spSkinPopupMenu1_1 to _12, and each must match the caption at the same
    // position and carry an icon.
    for (int n = 1; n <= 12; ++n) {
        auto* entry = menu->findChild<QToolButton*>("spSkinPopupMenu1_" + QString::number(n));
        ASSERT_NE(entry, nullptr) << n;
        EXPECT_EQ(entry->text().toStdString(), captions[n - 1]) << n;
        EXPECT_FALSE(entry->icon().isNull()) << n;
        entries.push_back(entry);
    }
    // Exactly 12 buttons exist, so there is no entry beyond those checked.
    EXPECT_EQ(menu->findChildren<QToolButton*>().size(), 12);
    // Entries 1..5 in the first column, 6..12 in the second, each top down.
    for (int n = 2; n <= 12; ++n) {
        const QRect a = entries[n - 2]->geometry(), b = entries[n - 1]->geometry();
        // Entry 6 starts the second column: to the right of entry 5 and level with entry 1.
        if (n == 6) {
            EXPECT_GT(b.left(), a.right()) << n;
            EXPECT_EQ(b.top(), entries[0]->geometry().top()) << n;
        } else {
            EXPECT_EQ(b.left(), a.left()) << n;
            EXPECT_GT(b.top(), a.top()) << n;
        }
    }
    test::screenshot(menu, "help_menu_vizezir");
    menu->close();
    // Opening and closing the menu opened no address.
    EXPECT_TRUE(recorder.addresses.empty());
}

TEST_F(Desktop, MenuEntriesAndTheBannerOpenTheirAddressAtOnceWhileSoundRuns) {
    start();
    auto* banner = find<QLabel>("Image1");
    // The banner's place and size are fixed in the window, and its pointing-hand cursor marks it
    // as clickable.
    EXPECT_EQ(banner->geometry(), QRect(59, 504, 468, 60));
    EXPECT_EQ(banner->cursor().shape(), Qt::PointingHandCursor);
    // Link label 4 stays hidden.
    EXPECT_TRUE(find<QLabel>("spSkinLinkLabel4")->isHidden());
    // Sound runs during the clicks, so the test can check that opening addresses neither blocks
    // nor stops it.
    start_sound();
    Transport& t = form->transport();
    auto* meter = find<ui::LedMeter>("ProgressBar_inlevel");
    ASSERT_TRUE(test::wait_for([&] { return meter->value() > 0; }));

    QElapsedTimer clock;
    QTest::mouseClick(find<QPushButton>("spSkinMenuButton1"), Qt::LeftButton);
    auto* menu = view->findChild<QMenu*>("spSkinPopupMenu1");
    ASSERT_TRUE(test::wait_for([&] { return menu->isVisible(); }));
    // Timing starts once the menu is visible, so it covers only the two clicks.
    clock.start();
    QTest::mouseClick(menu->findChild<QToolButton*>("spSkinPopupMenu1_12"), Qt::LeftButton);
    // The click lands in the middle of the 468 x 60 banner: 468 / 2 = 234 and 60 / 2 = 30.
    QTest::mouseClick(banner, Qt::LeftButton, {}, QPoint(234, 30));
    // Opening an address hands it to the system and returns: far below a
    // second even on a loaded machine, where a blocking call would take longer.
    const qint64 ms = clock.elapsed();
    EXPECT_LT(ms, 1000);
    EXPECT_FALSE(menu->isVisible());
    // Entry 12 is help_menu_links()[11], and the banner's address is recorded second.
    EXPECT_EQ(recorder.addresses, (std::vector<std::string>{help_menu_links()[11].address, product_web_site()}));

    // The sound goes on untouched.
    EXPECT_EQ(t.AudioRunning, 1);
    EXPECT_TRUE(form->engine().chain_gate());
    EXPECT_TRUE(find<QPushButton>("BitBtn_Reset")->isEnabled());
    // STOP is pressed and waited for, so the test ends with audio off.
    QTest::mouseClick(find<QPushButton>("BitBtn_Reset"), Qt::LeftButton);
    ASSERT_TRUE(test::wait_for([&] { return find<QPushButton>("BitBtn_Init")->isEnabled(); }, 10000));
}
