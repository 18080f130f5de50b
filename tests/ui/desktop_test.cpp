#include <gtest/gtest.h>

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

constexpr const char* kF9 = "PRESETS/F9 - High Gain Distortion Noise Gate.pre";

// The main window with its function keys recorded.
struct RecordingForm1 : TForm1 {
    std::vector<int> keys;
    void FormKeyUp(int key) override { keys.push_back(key); }
};

struct Desktop : ::testing::Test {
    test::TempFolder home;
    test::RecordingDialogs recorder;
    std::unique_ptr<RecordingForm1> form;
    std::unique_ptr<ui::MainWindowView> view;

    void SetUp() override {
        set_program_folder(home.path());
        std::filesystem::create_directories(home.file("PRESETS"));
        std::filesystem::copy(test::bin_folder() + "/html", home.file("html"),
                              std::filesystem::copy_options::recursive);
    }
    void TearDown() override {
        view.reset();
        form.reset();
    }
    // Milliseconds from creating the window's model to the window on screen.
    double start() {
        QElapsedTimer clock;
        clock.start();
        form = std::make_unique<RecordingForm1>();
        view = std::make_unique<ui::MainWindowView>(*form);
        form->Show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return static_cast<double>(clock.nsecsElapsed()) / 1e6;
    }
    ChainEditor& chain() { return form->chain(); }
    template <class W>
    W* find(const std::string& name) {
        W* w = view->findChild<W*>(QString::fromStdString(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QComboBox* list(int n) { return find<QComboBox>("spSkinComboBox" + std::to_string(n)); }
    QCheckBox* box(int n) { return find<QCheckBox>("spSkinCheckRadioBox" + std::to_string(n)); }
    QPushButton* tune(int n) { return find<QPushButton>("spSkinButton" + std::to_string(n)); }
    QToolButton* arrow(int n, const char* which) {
        return find<QToolButton>("spSkinUpDown" + std::to_string(n) + "_" + which);
    }
    ui::FormView* window_of(int n) { return view->editors().window_of(chain().instance(n)); }
    Tgain_form* gain_in(int n) { return dynamic_cast<Tgain_form*>(chain().instance(n)); }

    // Gain in slot 1, switched on, at the given mono position.
    void write_gain_preset(const std::string& name, int mono) {
        Engine engine;
        ChainEditor c{engine};
        PresetStore store{c};
        c.FillSlotLists();
        c.RebuildChain();
        c.slot(1).spSkinComboBox.set_item_index(kRowGain);
        c.slot(1).spSkinCheckRadioBox.set_checked(true);
        dynamic_cast<Tgain_form*>(c.instance(1))->ScrollBar_Gain_Mono.set_position(mono);
        ASSERT_EQ(store.SavePreset(home.file(name)), "");
    }
};

}  // namespace

TEST_F(Desktop, FirstStartWithoutSettingsShowsTheDefaultsAndTheF9Preset) {
    write_gain_preset(kF9, 60);
    const double ms = start();
    std::cout << "main window up after " << ms << " ms\n";
    RecordProperty("startup_ms", static_cast<int>(ms));

    EXPECT_EQ(view->windowTitle(), "Zestrano 3.04  (1997..2005)  ");
    EXPECT_EQ(view->size(), QSize(587, 572));
    EXPECT_TRUE(view->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(list(1)->currentText(), "Gain");
    EXPECT_EQ(box(1)->text(), "On");
    EXPECT_EQ(list(2)->currentText(), "--- select ---");
    EXPECT_EQ(box(2)->text(), "Off");
    EXPECT_EQ(list(2)->count(), 14);
    EXPECT_EQ(tune(16)->geometry().top(), 16 + 24 * 15);
    EXPECT_EQ(tune(3)->toolTip(), "");  // hint text set, display off
    EXPECT_EQ(find<QPushButton>("spSkinButton17")->text(), " Save FX chain");
    EXPECT_EQ(find<QPushButton>("spSkinButton18")->text(), " Load FX chain");
    EXPECT_EQ(gain_in(1)->ScrollBar_Gain_Mono.position(), 60);

    // The transport column at its defaults.
    EXPECT_EQ(find<QPushButton>("BitBtn_Init")->text(), " START");
    EXPECT_TRUE(find<QPushButton>("BitBtn_Init")->isEnabled());
    EXPECT_FALSE(find<QPushButton>("BitBtn_Reset")->isEnabled());
    EXPECT_TRUE(find<QCheckBox>("cbStereo")->isChecked());
    EXPECT_TRUE(find<QRadioButton>("rgSampleRate_3")->isChecked());
    EXPECT_EQ(find<QSlider>("TrackBar_Latency_Porog")->value(), 35);
    EXPECT_EQ(find<QSlider>("ScrollBar_waveInGain")->value(), 50);
    EXPECT_EQ(find<QComboBox>("ComboBox_waveIn")->currentIndex(), 0);
    EXPECT_EQ(find<QComboBox>("ComboBox_waveOut")->currentIndex(), 0);
    EXPECT_EQ(find<QComboBox>("ComboBox_waveIn")->toolTip(), " Audio Input Device  ");
    EXPECT_TRUE(find<QLineEdit>("EditBufferSize")->isHidden());
    EXPECT_EQ(form->transport().EditBufferSize.text(), "480");
    ASSERT_NE(window_of(1), nullptr);
    EXPECT_FALSE(window_of(1)->isVisible());  // editor windows start hidden
    test::screenshot(view.get(), "main_window");
}

TEST_F(Desktop, ARestartShowsTheSavedDeviceChoices) {
    test::write_bytes(home.file("face.ini"),
                      "[Wave Devices]\nlatency=12\nMonoStereo=0\nSampleFreq=1\n[Default Preset]\nPath=\n");
    start();
    EXPECT_TRUE(find<QRadioButton>("rgSampleRate_1")->isChecked());
    EXPECT_FALSE(find<QRadioButton>("rgSampleRate_3")->isChecked());
    EXPECT_EQ(form->transport().SampleRate, 32075);
    EXPECT_FALSE(find<QCheckBox>("cbStereo")->isChecked());
    EXPECT_EQ(form->transport().Channels, 1);
    EXPECT_EQ(find<QSlider>("TrackBar_Latency_Porog")->value(), 12);
    // The latency meter turns red from the limit on (LED 8 of 30 starts at 13.3 ms).
    form->transport().ProgressBar_Latency.set_value(50);
    const auto& leds = find<ui::LedMeter>("ProgressBar_Latency")->states();
    EXPECT_EQ(leds[7], ui::Led::Second);
    EXPECT_EQ(leds[8], ui::Led::Third);

    // The latency label shows the limit while the mouse is over its track bar.
    QWidget* limit = find<QSlider>("TrackBar_Latency_Porog");
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(limit, &enter);
    EXPECT_EQ(find<QLabel>("Label_Latency_Porog")->text(), "12 ms");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(limit, &leave);
    EXPECT_EQ(find<QLabel>("Label_Latency_Porog")->text(), "Latency");

    // A choice made in the window is what the next start finds.
    QTest::mouseClick(find<QRadioButton>("rgSampleRate_2"), Qt::LeftButton);
    EXPECT_EQ(form->transport().SampleRate, 44100);
    view->close();
    IniFile saved;
    ASSERT_TRUE(saved.load(home.file("face.ini")));
    EXPECT_EQ(saved.get_int("Wave Devices", "SampleFreq", -1), 2);
    EXPECT_EQ(saved.get_int("Wave Devices", "latency", -1), 12);
    EXPECT_EQ(saved.get_bool("Wave Devices", "MonoStereo", true), false);
}

TEST_F(Desktop, StartAndStopOnTheBuiltInDevicesMoveTheMetersAndNeverFreezeTheWindow) {
    start();
    Transport& t = form->transport();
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
    QObject::connect(&heartbeat, &QTimer::timeout, [&] { longest_gap = std::max(longest_gap, since_last.restart()); });
    since_last.start();
    heartbeat.start(10);

    auto* start_button = find<QPushButton>("BitBtn_Init");
    auto* stop_button = find<QPushButton>("BitBtn_Reset");
    QTest::mouseClick(start_button, Qt::LeftButton);
    ASSERT_TRUE(test::wait_for([&] { return stop_button->isEnabled(); }, 10000));
    EXPECT_EQ(start_button->text(), "START");
    EXPECT_FALSE(start_button->isEnabled());
    EXPECT_FALSE(find<QComboBox>("ComboBox_waveIn")->isEnabled());
    EXPECT_FALSE(find<QGroupBox>("rgSampleRate")->isEnabled());
    EXPECT_EQ(t.AudioRunning, 1);

    auto* in_meter = find<ui::LedMeter>("ProgressBar_inlevel");
    auto* out_meter = find<ui::LedMeter>("ProgressBar_outlevel");
    EXPECT_TRUE(test::wait_for([&] { return in_meter->value() > 0 && out_meter->value() > 0; }, 5000))
        << "input " << in_meter->value() << ", output " << out_meter->value();
    EXPECT_TRUE(find<QLabel>("Label_delay")->text().startsWith("Latency "));
    test::screenshot(view.get(), "main_window_running");

    QTest::mouseClick(stop_button, Qt::LeftButton);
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
    EXPECT_TRUE(std::filesystem::exists(home.file("face.ini")));
}

TEST_F(Desktop, SlotsAreChosenSwitchedAndMovedThroughTheWidgets) {
    start();
    test::choose(list(3), kRowGain);
    Effect* gain = chain().instance(3);
    ASSERT_NE(gain_in(3), nullptr);
    EXPECT_NE(window_of(3), nullptr);
    QTest::mouseClick(box(3), Qt::LeftButton);
    EXPECT_EQ(box(3)->text(), "On");
    EXPECT_EQ(form->engine().on(2), 1);
    gain_in(3)->ScrollBar_Gain_Mono.set_position(70);
    QTest::mouseClick(tune(3), Qt::LeftButton);
    ui::FormView* window = window_of(3);

    // Down by the arrow: the pointer follows by one row.
    QCursor::setPos(200, 300);
    QTest::mouseClick(arrow(3, "down"), Qt::LeftButton);
    EXPECT_EQ(QCursor::pos(), QPoint(200, 324));
    EXPECT_EQ(list(3)->currentText(), "--- select ---");
    EXPECT_EQ(box(3)->text(), "Off");
    EXPECT_FALSE(box(3)->isChecked());
    EXPECT_EQ(list(4)->currentText(), "Gain");
    EXPECT_EQ(box(4)->text(), "On");
    EXPECT_EQ(chain().instance(4), gain);
    EXPECT_EQ(gain_in(4)->ScrollBar_Gain_Mono.position(), 70);
    EXPECT_EQ(window_of(4), window);
    EXPECT_TRUE(window->isVisible());

    // Up by a right click on the upper half of the Tune button; the lower half moves down.
    QTest::mouseClick(tune(4), Qt::RightButton, {}, QPoint(10, tune(4)->height() / 2 - 1));
    EXPECT_EQ(chain().instance(3), gain);
    EXPECT_EQ(QCursor::pos(), QPoint(200, 300));
    QTest::mouseClick(tune(3), Qt::RightButton, {}, QPoint(10, tune(3)->height() / 2));
    EXPECT_EQ(chain().instance(4), gain);
    EXPECT_EQ(QCursor::pos(), QPoint(200, 324));

    // The first slot cannot go up, nor the last one down; the pointer stays.
    test::choose(list(1), kRowGain);
    test::choose(list(16), kRowGain);
    Effect* top = chain().instance(1);
    Effect* bottom = chain().instance(16);
    QTest::mouseClick(arrow(1, "up"), Qt::LeftButton);
    QTest::mouseClick(tune(16), Qt::RightButton, {}, QPoint(10, tune(16)->height() - 2));
    EXPECT_EQ(chain().instance(1), top);
    EXPECT_EQ(chain().instance(16), bottom);
    EXPECT_EQ(QCursor::pos(), QPoint(200, 324));
    EXPECT_TRUE(form->engine().chain_gate());

    // Choosing another effect replaces the instance and its window.
    QPointer<ui::FormView> old_window = window_of(1);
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
    ASSERT_TRUE(test::wait_for([&] { return five->isVisible(); }));
    EXPECT_FALSE(window_of(2)->isVisible());
    EXPECT_EQ(five->windowTitle(), "Gain");
    EXPECT_EQ(tune(5)->text(), "Tune");
    EXPECT_TRUE(tune(5)->isEnabled());

    // A change in the window reaches the effect that runs in slot 5.
    QTest::mouseClick(box(5), Qt::LeftButton);
    auto* mono = five->findChild<QAbstractSlider*>("ScrollBar_Gain_Mono");
    ASSERT_NE(mono, nullptr);
    QTest::keyClick(mono, Qt::Key_PageUp);
    EXPECT_NE(gain_in(5)->ScrollBar_Gain_Mono.position(), 50);
    float sample = 1000.0f;
    form->engine().EngineCallback(1, 48000, 1, &sample);
    EXPECT_NE(sample, 1000.0f);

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
    QTest::keyClick(box(1), Qt::Key_A);
    test::choose(list(2), kRowGain);
    QTest::keyClick(window_of(2), Qt::Key_F3);            // another window's key is its own
    EXPECT_EQ(form->keys, (std::vector<int>{116, 123}));  // F5 and F12 as virtual-key codes
}

TEST_F(Desktop, SaveThenLoadRoundTripThroughTheButtonsAndDialogs) {
    ui::QtDialogs qt_dialogs;
    set_dialogs(&qt_dialogs);
    start();
    test::choose(list(2), kRowGain);
    QTest::mouseClick(box(2), Qt::LeftButton);
    gain_in(2)->ScrollBar_Gain_Mono.set_position(70);

    QString seen_title, seen_folder;
    QStringList seen_filters;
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
    const std::string saved = home.file("PRESETS/round trip.pre");
    ASSERT_TRUE(std::filesystem::exists(saved));
    EXPECT_EQ(std::filesystem::file_size(saved), 13188u);
    EXPECT_EQ(seen_title, "Save file");
    EXPECT_EQ(seen_folder.toStdString(), home.file("PRESETS"));
    EXPECT_EQ(seen_filters, QStringList{"Presets (*.pre)"});
    EXPECT_EQ(find<QPushButton>("spSkinButton17")->text(), "Save FX chain");
    EXPECT_EQ(form->presets().CurrentPresetPath(), "");

    // Saving over it asks first; "No" keeps the file and the dialog, which is then cancelled.
    test::when_modal("QFileDialog", [&](QWidget* w) {
        auto* name = w->findChild<QLineEdit*>("fileNameEdit");
        QTest::keyClicks(name, "round trip.pre");
        test::when_modal("QMessageBox", [w](QWidget* question) {
            QTest::mouseClick(static_cast<QMessageBox*>(question)->button(QMessageBox::No), Qt::LeftButton);
            QTimer::singleShot(50, w, [w] { static_cast<QFileDialog*>(w)->reject(); });
        });
        QTest::keyClick(name, Qt::Key_Return);
    });
    gain_in(2)->ScrollBar_Gain_Mono.set_position(20);
    QTest::mouseClick(find<QPushButton>("spSkinButton17"), Qt::LeftButton);

    // Load it back: a fresh Gain in slot 2 with the saved settings.
    QString message;
    test::when_modal("QFileDialog", [&](QWidget* w) {
        auto* dialog = static_cast<QFileDialog*>(w);
        seen_title = dialog->windowTitle();
        seen_folder = dialog->directory().absolutePath();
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
    EXPECT_EQ(gain_in(2)->ScrollBar_Gain_Mono.position(), 70);
    EXPECT_EQ(box(2)->text(), "On");
    EXPECT_EQ(list(2)->currentText(), "Gain");
    EXPECT_EQ(find<QPushButton>("spSkinButton18")->text(), "Load FX chain");
    set_dialogs(&recorder);
}

TEST_F(Desktop, EveryEffectOfTheCatalogueGetsItsWindow) {
    start();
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
        EXPECT_EQ(window->size(), QSize(effect->client_width(), effect->client_height()));
        for (Control* c : effect->controls()) {
            if (c->kind() != ControlKind::Timer) {
                EXPECT_NE(window->widget(c->name()), nullptr) << c->name();
            }
        }
        QTest::qWait(window->findChild<QWidget*>("WebBrowser1") ? 1500 : 50);  // a page paints late
        test::screenshot(window, "editor_" + std::to_string(row) + "_" + effect->name());
        if (QWidget* more = window->extra_controls()) {
            window->actions().front()->trigger();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(more));
            test::screenshot(more, "editor_" + std::to_string(row) + "_" + effect->name() + "_more");
        }
        ++windows;
    }
    EXPECT_GE(windows, 1);
}
