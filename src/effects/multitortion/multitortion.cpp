/*
 * Builds the effect's window and the audio path behind it. The constructor places the controls and
 * wires their handlers, then FormCreate sets the defaults, designs both band sets and loads
 * MTEQ.ini. Loading moves the controls, so their handlers write the Shared gains, thresholds and
 * flags. Each audio block reads those values once, through band_controls and flags, and calls the
 * kernel-table entry for that flag combination. The band editor's frequency tables only change
 * what is displayed; the coefficients are designed once at creation.
 */
#include "effects/multitortion/multitortion.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>
#include <utility>

#include "common/gain_law.h"
#include "common/ini_file.h"
#include "common/program_folder.h"

namespace zestrano {

namespace {

constexpr int kBands = TMultiTortion_form::kBands;

// Expands the index pack 0..N-1 into one call of make per element, so each element is built from
// make's result inside a member initialiser.
template <class T, std::size_t N, class Make, std::size_t... I>
std::array<T, N> make_array(Make make, std::index_sequence<I...>) {
    return {make(static_cast<int>(I))...};
}
template <class T, std::size_t N, class Make>
std::array<T, N> make_array(Make make) {
    return make_array<T, N>(make, std::make_index_sequence<N>{});
}

// Names each slider with the prefix followed by first_number + k: for example, ("spSkinScrollBar",
// 17) gives spSkinScrollBar17 to spSkinScrollBar32. Each slider is vertical, has range 0..100 and
// starts at 50.
std::array<Slider, kBands> band_sliders(const char* prefix, int first_number) {
    return make_array<Slider, kBands>([&](int k) {
        return Slider{prefix + std::to_string(first_number + k), 0, 100, 50, 1, 1, Orientation::Vertical};
    });
}

// std::lround rounds halves away from zero, so 49.5 shows as "50".
std::string rounded_text(double value) { return std::to_string(std::lround(value)); }

// Band-pass design for one band (64-bit arithmetic, coefficients rounded to float).
struct Coefficients {
    float a0, a1, a2;
};
// The band edges become fractions of the design rate. For band 1 (centre 150, width 180), f1 =
// 60/48000 = 0.00125 and f2 = 240/48000 = 0.005. c is the cotangent of pi(f2 - f1), d is the ratio
// of cosines, and the three returned terms are c + 1, -2cd and c - 1.
Coefficients band_pass(double centre, double width) {
    const double f1 = (centre - width / 2.0) / TMultiTortion_form::kDesignRate;
    const double f2 = (centre + width / 2.0) / TMultiTortion_form::kDesignRate;
    const double pi = std::numbers::pi;
    const double c = std::cos(pi * (f2 - f1)) / std::sin(pi * (f2 - f1));
    const double d = std::cos(pi * (f2 + f1)) / std::cos(pi * (f2 - f1));
    return {static_cast<float>(c + 1.0), static_cast<float>(-2.0 * c * d), static_cast<float>(c - 1.0)};
}

// Keeps a value read from the file within int before the caller narrows it.
long clamp_to_int(long v) { return std::clamp<long>(v, INT_MIN, INT_MAX); }

// A text of digits as a number, or -1 when it holds anything else or is
// longer than any number the boxes accept.
long digits_value(const std::string& text) {
    // An empty text gives 0 and a text longer than 9 characters gives -1. Nine digits reach at
    // most 999999999, which fits even a 32-bit long. For example, "12a" gives -1 and "007" gives
    // 7.
    if (text.empty() || text.size() > 9) return text.empty() ? 0 : -1;
    long n = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return -1;
        n = n * 10 + (ch - '0');
    }
    return n;
}

}  // namespace

TMultiTortion_form::TMultiTortion_form()
    : Effect("TMultiTortion_form", "Distortion Plus", 435, 433),
      upper_row(band_sliders("ScrollBar", 0)),
      lower_row(band_sliders("spSkinScrollBar", 1)),
      threshold_row(band_sliders("spSkinScrollBar", 17)),
      spSkinHeaderControl1(make_array<Label, 4>([](int i) {
          return Label{"spSkinHeaderControl1_" + std::to_string(i), ""};
      })),
      freq_edits(make_array<Edit, kEdits>([](int i) {
          return Edit{"spSkinEdit" + std::to_string(i + 1), ""};
      })),
      band_enables(make_array<CheckBox, kBands>([](int k) {
          return CheckBox{"spSkinCheckRadioBox" + std::to_string(k + 1), " Off", false};
      })) {
    // Window: centred on the desktop, no border icons.
    place(Label_Left, 10, 6, 300, 16);
    // Sliders sit 26 pixels apart, so band 15 starts at x = 402 and its 18-pixel width ends at
    // 420, inside the 435-wide client area.
    for (int k = 0; k < kBands; ++k) place(upper_row[k], 12 + 26 * k, 24, 18, 130);
    place(Label_Right, 10, 162, 300, 16);
    for (int k = 0; k < kBands; ++k) place(lower_row[k], 12 + 26 * k, 180, 18, 130);
    place(Label_Drive, 10, 322, 40, 16);
    place(ScrollBar_gain_In, 52, 322, 160, 18);
    place(Label_Level, 222, 322, 40, 16);
    place(ScrollBar_gain_Out, 264, 322, 160, 18);
    place(CheckBox_Standard, 10, 356, 100, 20);
    place(CheckBox_True, 115, 356, 90, 20);
    place(CheckBox_Filter2, 210, 356, 100, 20);
    place(Gang, 315, 356, 100, 20);
    place(spSkinButton2, 10, 394, 110, 26);
    place(spSkinButton1, 130, 394, 110, 26);

    // Band editor, below and to the right of the client area.
    const int x0 = kBandEditorArea.left, y0 = kBandEditorArea.top;
    // Band-editor controls are placed relative to kBandEditorArea's left and top, which puts them
    // outside the client area.
    for (int k = 0; k < kBands; ++k) place(threshold_row[k], x0 + 8 + 26 * k, y0 + 8, 18, 110);
    for (int i = 0; i < 4; ++i) {
        place(spSkinHeaderControl1[i], x0 + 430 + 75 * (i % 2), y0 + 8 + 20 * (i / 2), 75, 18);
        spSkinHeaderControl1[i].set_visible(false);
    }
    Button* db_buttons[] = {&spSkinButton3, &spSkinButton4, &spSkinButton5, &spSkinButton6, &spSkinButton7};
    for (int i = 0; i < 5; ++i) place(*db_buttons[i], x0 + 430 + 60 * i, y0 + 60, 56, 24);
    // Sixteen boxes per row: box 37 sits in column 5 of row 2, at x0 + 228, y0 + 180.
    for (int i = 0; i < kEdits; ++i) place(freq_edits[i], x0 + 8 + 44 * (i % 16), y0 + 128 + 26 * (i / 16), 40, 22);
    place(spSkinButton8, x0 + 8, y0 + 236, 110, 24);
    place(spSkinButton9, x0 + 124, y0 + 236, 110, 24);
    place(spSkinButton10, x0 + 240, y0 + 236, 110, 24);
    place(spSkinButton11, x0 + 356, y0 + 236, 110, 24);
    for (int k = 0; k < kBands; ++k) place(band_enables[k], x0 + 8 + 44 * k, y0 + 270, 42, 20);

    for (int k = 0; k < kBands; ++k) {
        // k is captured by value, so each slider's handler reports its own band.
        upper_row[k].on_change = [this, k] { ScrollBar0Change(k); };
        lower_row[k].on_change = [this, k] { spSkinScrollBar1Change(k); };
        threshold_row[k].on_change = [this, k] { spSkinScrollBar17Change(k); };
        // All sixteen boxes share one handler, which rereads every box.
        band_enables[k].on_click = [this] { spSkinCheckRadioBox1Click(); };
    }
    ScrollBar_gain_In.on_change = [this] { ScrollBar_gain_InChange(); };
    ScrollBar_gain_Out.on_change = [this] { ScrollBar_gain_OutChange(); };
    CheckBox_Standard.on_click = [this] { CheckBox_StandardClick(); };
    CheckBox_True.on_click = [this] { CheckBox_TrueClick(); };
    CheckBox_Filter2.on_click = [this] { CheckBox_Filter2Click(); };
    Gang.on_click = [this] { GangClick(); };
    spSkinButton2.on_click = [this] { spSkinButton2Click(); };
    spSkinButton1.on_click = [this] { spSkinButton1Click(); };
    spSkinButton3.on_click = [this] { spSkinButton3Click(); };
    spSkinButton4.on_click = [this] { spSkinButton4Click(); };
    spSkinButton5.on_click = [this] { spSkinButton5Click(); };
    spSkinButton6.on_click = [this] { spSkinButton6Click(); };
    spSkinButton7.on_click = [this] { spSkinButton7Click(); };
    for (Edit& edit : freq_edits) {
        // The lambda keeps a reference to the array element, so it refers to this object's own
        // box.
        edit.on_key_press = [this, &edit](char key) { return spSkinEdit1KeyPress(edit, key); };
        edit.on_change = [this, &edit] { spSkinEdit1Change(edit); };
    }
    spSkinButton8.on_click = [this] { spSkinButton8Click(); };
    spSkinButton9.on_click = [this] { spSkinButton9Click(); };
    spSkinButton10.on_click = [this] { spSkinButton10Click(); };
    spSkinButton11.on_click = [this] { spSkinButton11Click(); };

    // FormCreate runs last, after the handlers are wired, so the positions that read_settings sets
    // reach the gains and flags through those handlers.
    FormCreate();
}

// Defaults, filter design, then the settings file.
void TMultiTortion_form::FormCreate() {
    // Thresholds start at 200 even though the threshold sliders start at 50, which threshold_of
    // would turn into about 172.
    for (int k = 0; k < kBands; ++k) {
        upper_gains[k] = 1.0f;
        lower_gains[k] = 1.0f;
        thresholds[k] = kStartThreshold;
        filter2_enables[k] = false;
    }
    // init_EQ_dsp reads band_centre and band_width, which init_mb_dsp fills, so the order of these
    // two calls matters.
    init_mb_dsp();
    init_mb_dsp_1();
    init_EQ_dsp();
    read_settings();
}

// --- filter design: fc = 50 + 100 k Hz; width 50 Hz for band 0, 180 Hz above ---

void TMultiTortion_form::init_mb_dsp() {
    for (int k = 0; k < kBands; ++k) {
        // For example, k = 15 gives a centre of 1550 Hz with a width of 180 Hz.
        band_centre[k] = static_cast<float>(50 + 100 * k);
        band_width[k] = k == 0 ? 50.0f : 180.0f;
        const Coefficients c = band_pass(band_centre[k], band_width[k]);
        set_a.a0[k] = c.a0;
        set_a.a1[k] = c.a1;
        set_a.a2[k] = c.a2;
    }
}

// Set B: the same bands. Its second stage borrows the first-bank coefficients
// of the next band up; its two highest bands have no second stage and stay
// silent while Filter 2 is on.
void TMultiTortion_form::init_mb_dsp_1() {
    for (int k = 0; k < kBands; ++k) {
        // The design values are written out here instead of read from band_centre and band_width,
        // so set B does not depend on those tables.
        const Coefficients c = band_pass(50.0 + 100.0 * k, k == 0 ? 50.0 : 180.0);
        set_b.a0[k] = c.a0;
        set_b.a1[k] = c.a1;
        set_b.a2[k] = c.a2;
    }
    for (int k = 0; k < kBands; ++k) {
        // Bands 0..13 borrow a second stage: band 13 takes band 14's coefficients (1450 Hz). Bands
        // 14 and 15 get the placeholder 1, 0, 0.
        const bool borrowed = k < kBands - 2;
        set_b.b0[k] = borrowed ? set_b.a0[k + 1] : 1.0;  // 1, 0, 0: a stage whose result is never used
        set_b.b1[k] = borrowed ? set_b.a1[k + 1] : 0.0;
        set_b.b2[k] = borrowed ? set_b.a2[k + 1] : 0.0;
    }
}

// Set A's second bank: twice each band's centre and width.
void TMultiTortion_form::init_EQ_dsp() {
    for (int k = 0; k < kBands; ++k) {
        // For example, band 15 is designed at 3100 Hz with a width of 360 Hz.
        const Coefficients c = band_pass(2.0 * band_centre[k], 2.0 * band_width[k]);
        set_a.b0[k] = c.a0;
        set_a.b1[k] = c.a1;
        set_a.b2[k] = c.a2;
    }
}

// --- settings file ---

void TMultiTortion_form::read_settings() {
    IniFile ini;
    ini.load(in_program_folder("MTEQ.ini"));  // a missing file leaves every default
    auto position = [&](const char* section, const std::string& key) {
        // A missing key gives 50, the middle position.
        return static_cast<int>(clamp_to_int(ini.get_int(section, key, 50)));
    };
    for (int k = 0; k < kBands; ++k) {
        upper_row[k].set_hint(hint_of(k));
        upper_row[k].set_position(position("EQL", "s" + std::to_string(k)));  // with Gang, moves the lower row too
    }
    for (int k = 0; k < kBands; ++k) {
        lower_row[k].set_hint(hint_of(k));
        lower_row[k].set_position(position("EQR", "s" + std::to_string(k)));
    }
    ScrollBar_gain_In.set_position(position("Other", "Drive"));
    ScrollBar_gain_Out.set_position(position("Other", "Level"));
    // Gang counts as checked only for values of 1 or more, while the other boxes count any nonzero
    // value. A missing Gang key gives 1.
    Gang.set_checked(ini.get_int("Other", "Gang", 1) >= 1);
    CheckBox_Standard.set_checked(ini.get_int("Other", "Standard", 1) != 0);
    CheckBox_True.set_checked(ini.get_int("Other", "True", 0) != 0);
    CheckBox_Filter2.set_checked(ini.get_int("Other", "Filter2", 0) != 0);
}

// Other keys of the file are kept. A failed write leaves the old file as it
// was; the window is closing, so there is nobody to tell.
void TMultiTortion_form::write_settings() const {
    // The file is loaded before writing, so keys not set below survive the save.
    const std::string path = in_program_folder("MTEQ.ini");
    IniFile ini;
    ini.load(path);
    for (int k = 0; k < kBands; ++k) ini.set_int("EQL", "s" + std::to_string(k), upper_row[k].position());
    for (int k = 0; k < kBands; ++k) ini.set_int("EQR", "s" + std::to_string(k), lower_row[k].position());
    ini.set_int("Other", "Drive", ScrollBar_gain_In.position());
    ini.set_int("Other", "Level", ScrollBar_gain_Out.position());
    ini.set_int("Other", "Gang", Gang.checked() ? 1 : 0);
    ini.set_int("Other", "Standard", CheckBox_Standard.checked() ? 1 : 0);
    ini.set_int("Other", "True", CheckBox_True.checked() ? 1 : 0);
    ini.set_int("Other", "Filter2", CheckBox_Filter2.checked() ? 1 : 0);
    ini.save(path);
}

void TMultiTortion_form::FormClose() { write_settings(); }

// For example, band 2 gives "  250 Hz  ".
std::string TMultiTortion_form::hint_of(int band) const { return "  " + rounded_text(band_centre[band]) + " Hz  "; }

// --- handlers of the window ---

// Sliders show the gain upside down: top (0) gives 11, middle 1, bottom 1/11.
void TMultiTortion_form::ScrollBar0Change(int band) {
    // The position is read once and used both for this band's gain and for the ganged lower
    // slider. gang is a plain bool, touched only on the window thread.
    const int p = upper_row[band].position();
    apply_centre50_gain(upper_gains[band], static_cast<float>(100 - p));
    if (gang) lower_row[band].set_position(p);
}

void TMultiTortion_form::spSkinScrollBar1Change(int band) {
    // Uses the same reversed mapping as the upper row. Moving a lower slider never moves the upper
    // one.
    apply_centre50_gain(lower_gains[band], static_cast<float>(100 - lower_row[band].position()));
}

void TMultiTortion_form::ScrollBar_gain_InChange() {
    // Not reversed, unlike the band sliders: the position goes to the gain law as it is.
    apply_centre50_gain(gain_in, static_cast<float>(ScrollBar_gain_In.position()));
}

void TMultiTortion_form::ScrollBar_gain_OutChange() {
    apply_centre50_gain(gain_out, static_cast<float>(ScrollBar_gain_Out.position()));
}

void TMultiTortion_form::CheckBox_StandardClick() { standard = CheckBox_Standard.checked(); }
void TMultiTortion_form::CheckBox_TrueClick() { limiter = CheckBox_True.checked(); }
// Stored as 0 or 1. flags tests it with != 0.
void TMultiTortion_form::CheckBox_Filter2Click() { filter2 = CheckBox_Filter2.checked() ? 1 : 0; }
void TMultiTortion_form::GangClick() { gang = Gang.checked(); }

void TMultiTortion_form::spSkinButton2Click() {
    // With Gang on, each reset of an upper slider also moves its lower slider through
    // ScrollBar0Change.
    for (Slider& s : upper_row) s.set_position(50);
}

void TMultiTortion_form::spSkinButton1Click() {
    for (Slider& s : lower_row) s.set_position(50);
}

// --- handlers of the band editor ---

float TMultiTortion_form::threshold_of(int position) {
    // For example, p = 99 gives 1, p = 30 gives e^7.2465, about 1403, and p = 0 gives about 32768.
    return static_cast<float>(std::exp(0.1050223 * (99 - position)));
}

void TMultiTortion_form::spSkinScrollBar17Change(int band) {
    // One threshold per band serves both set A and set B.
    thresholds[band] = threshold_of(threshold_row[band].position());
    show_readout(band);
}

void TMultiTortion_form::show_readout(int band) {
    spSkinHeaderControl1[0].set_caption("Slider " + std::to_string(band));
    spSkinHeaderControl1[1].set_caption("porog " + rounded_text(thresholds[band]));
    // Shows the negated position, so position 40 reads "-40 dB  ".
    spSkinHeaderControl1[2].set_caption(std::to_string(-threshold_row[band].position()) + " dB  ");
    spSkinHeaderControl1[3].set_caption(rounded_text(band_centre[band]) + " Hz  ");
}

void TMultiTortion_form::set_thresholds(int position) {
    for (Slider& s : threshold_row) s.set_position(position);
}

void TMultiTortion_form::spSkinButton3Click() { set_thresholds(30); }
void TMultiTortion_form::spSkinButton4Click() { set_thresholds(35); }
void TMultiTortion_form::spSkinButton5Click() { set_thresholds(40); }
void TMultiTortion_form::spSkinButton6Click() { set_thresholds(50); }
void TMultiTortion_form::spSkinButton7Click() { set_thresholds(70); }

// Only digits and Backspace reach a frequency box.
bool TMultiTortion_form::spSkinEdit1KeyPress(Edit& edit, char key) {
    // Returning false rejects the key. An accepted key first saves the box's current text, cut to
    // 255 characters, as the value to fall back on.
    if (key != '\b' && (key < '0' || key > '9')) return false;
    last_accepted_text = edit.text().substr(0, kLastTextLength);
    return true;
}

// An empty box reads "0"; a number above 22049 Hz (or text that is no
// number, as a paste can bring) puts back the last accepted text; the box
// then shows its number in plain decimal.
void TMultiTortion_form::spSkinEdit1Change(Edit& edit) {
    // Some traces: "" gives 0 and shows "0"; "25000" is above 22049, so the box returns to the
    // last accepted text, or to 0 if that is invalid too; "007" shows "7".
    long n = digits_value(edit.text());
    if (n < 0 || n > kHighestFrequency) {
        n = digits_value(last_accepted_text);
        if (n < 0 || n > kHighestFrequency) n = 0;
    }
    last_accepted_text = std::to_string(n);
    edit.set_text(last_accepted_text);  // runs this handler once more, which then changes nothing
}

void TMultiTortion_form::spSkinButton8Click() {
    for (int k = 0; k < kBands; ++k) {
        // Boxes 0..15 get the centres and boxes 16..31 get the widths.
        freq_edits[k].set_text(rounded_text(band_centre[k]));
        freq_edits[16 + k].set_text(rounded_text(band_width[k]));
    }
}

// Changes only what the editor and the readout show: the filters keep their
// coefficients.
void TMultiTortion_form::spSkinButton9Click() {
    // Text that is not a number gives -1 from digits_value, which becomes 0 here. An empty box
    // also gives 0.
    auto value = [&](int edit) { return static_cast<float>(std::max(0L, digits_value(freq_edits[edit].text()))); };
    for (int k = 0; k < kBands; ++k) {
        band_centre[k] = value(k);
        band_width[k] = value(16 + k);
    }
}

void TMultiTortion_form::spSkinButton10Click() {
    for (int k = 0; k < kBands; ++k) {
        // Shows twice each table value, matching the design in init_EQ_dsp, in boxes 32..63.
        freq_edits[32 + k].set_text(rounded_text(2.0 * band_centre[k]));
        freq_edits[48 + k].set_text(rounded_text(2.0 * band_width[k]));
    }
}

void TMultiTortion_form::spSkinButton11Click() { spSkinButton9Click(); }

void TMultiTortion_form::spSkinCheckRadioBox1Click() {
    for (int k = 0; k < kBands; ++k) {
        const bool on = band_enables[k].checked();
        filter2_enables[k] = on;
        band_enables[k].set_caption(on ? "On" : "Off");
    }
}

// --- processing ---

band_kernel::BandControls TMultiTortion_form::band_controls(const std::array<Shared<float>, kBands>& gains,
                                                            bool for_set_a) const noexcept {
    // Each Shared value is read once per block. For set A, second follows the per-band enables and
    // pass is 1. For set B, bands 0..13 always have a second stage and pass is 0, so bands 14 and
    // 15 have neither.
    band_kernel::BandControls c;
    for (int k = 0; k < kBands; ++k) {
        c.gain[k] = gains[k].load();
        c.threshold[k] = thresholds[k].load();
        if (for_set_a) {
            c.second[k] = filter2_enables[k].load() ? 1.0 : 0.0;
            c.pass[k] = 1.0;
        } else {
            c.second[k] = k < kBands - 2 ? 1.0 : 0.0;
            c.pass[k] = 0.0;
        }
    }
    return c;
}

unsigned TMultiTortion_form::flags() const noexcept {
    // Builds the index into run and run_stereo, from 0 to 7. For example, Standard and True
    // without Filter 2 give 4 | 2 = 6.
    return (standard ? band_kernel::kStandard : 0u) | (limiter ? band_kernel::kLimiter : 0u) |
           (filter2.load() != 0 ? band_kernel::kFilter2 : 0u);
}

// A mono block through set A with the upper-row gains.
void TMultiTortion_form::mb_dsp(float* samples, std::int32_t frames) noexcept {
    // A stride of 1 takes every float in the block.
    kernels->run[flags()](set_a, band_controls(upper_gains, true), samples, frames, 1);
}

// A stereo block: the left channel through set B with the lower-row gains,
// the right through set A with the upper-row gains, in one interleaved pass
// (the sets share nothing, so the order does not matter).
void TMultiTortion_form::mb_dsp_stereo(float* samples, std::int32_t frames) noexcept {
    kernels->run_stereo[flags()](set_b, band_controls(lower_gains, false), set_a, band_controls(upper_gains, true),
                                 samples, frames);
}

std::int32_t TMultiTortion_form::MultiTortion(std::int32_t frames, std::int32_t, std::int32_t channels,
                                              float* samples) {
    // Returns 0 on every path, including when it does nothing.
    if (frames <= 0 || samples == nullptr) return 0;
    // Each gain is read once, so one block uses one value even if a slider moves during the block.
    const double g_in = gain_in, g_out = gain_out;
    // Any channel count other than 1 is treated as interleaved stereo. The count is computed in
    // ptrdiff_t so that doubling frames cannot overflow int32.
    const std::ptrdiff_t count = channels == 1 ? frames : 2 * static_cast<std::ptrdiff_t>(frames);
    for (std::ptrdiff_t i = 0; i < count; ++i) samples[i] = static_cast<float>(samples[i] * g_in);
    if (channels == 1)
        mb_dsp(samples, frames);
    else
        mb_dsp_stereo(samples, frames);
    // Level is applied after the band sum, in the same float rounding as Drive.
    for (std::ptrdiff_t i = 0; i < count; ++i) samples[i] = static_cast<float>(samples[i] * g_out);
    return 0;
}

// Bytes: 0..3 Drive position, 4..7 Level position, 8 Gang, 9 Standard,
// 10 True, 11 Filter 2 (1 = checked), 12..27 upper row, 29..44 lower row
// (band 0 first). Byte 28 belongs to nobody.
void TMultiTortion_form::get_parameters(ParameterRecord& record) {
    // Slots 0 and 1 hold the two four-byte positions. The band positions (0..100) fit in one byte
    // each.
    record.set_int(0, ScrollBar_gain_In.position());
    record.set_int(1, ScrollBar_gain_Out.position());
    record.set_byte(8, Gang.checked() ? 1 : 0);
    record.set_byte(9, CheckBox_Standard.checked() ? 1 : 0);
    record.set_byte(10, CheckBox_True.checked() ? 1 : 0);
    record.set_byte(11, CheckBox_Filter2.checked() ? 1 : 0);
    for (int k = 0; k < kBands; ++k) {
        record.set_byte(12 + k, static_cast<std::uint8_t>(upper_row[k].position()));
        record.set_byte(29 + k, static_cast<std::uint8_t>(lower_row[k].position()));
    }
}

void TMultiTortion_form::put_parameters(const ParameterRecord& record) {
    ScrollBar_gain_In.set_position(record.get_int(0));
    ScrollBar_gain_Out.set_position(record.get_int(1));
    // Only a byte of exactly 1 checks a box; any other value clears it.
    Gang.set_checked(record.get_byte(8) == 1);
    CheckBox_Standard.set_checked(record.get_byte(9) == 1);
    CheckBox_True.set_checked(record.get_byte(10) == 1);
    CheckBox_Filter2.set_checked(record.get_byte(11) == 1);
    // Each set_position goes through the slider's handler. With Gang on, each upper slider also
    // moves its lower slider, and the loop below then sets the stored lower values.
    for (int k = 0; k < kBands; ++k) upper_row[k].set_position(record.get_byte(12 + k));
    for (int k = 0; k < kBands; ++k) lower_row[k].set_position(record.get_byte(29 + k));
}

}  // namespace zestrano
