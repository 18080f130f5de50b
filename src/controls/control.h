#pragma once
// Controls without a toolkit. Each control holds its state, runs its handler
// by the toolkit's rules and tells its observers (a view) about every change.
// Window thread only.
#include <functional>
#include <string>
#include <vector>

namespace zestrano {

enum class ControlKind { Slider, CheckBox, List, RadioGroup, Button, UpDown, Label, Edit, Meter, Timer };

struct Bounds {
    int left = 0, top = 0, width = 0, height = 0;
};

class Control {
public:
    using Observer = std::function<void(Control&)>;

    explicit Control(std::string name) : name_(std::move(name)) {}
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    virtual ControlKind kind() const = 0;
    const std::string& name() const { return name_; }

    const Bounds& bounds() const { return bounds_; }
    void set_bounds(int left, int top, int width, int height);

    bool enabled() const { return enabled_; }
    void set_enabled(bool on);
    bool visible() const { return visible_; }
    void set_visible(bool on);

    const std::string& hint() const { return hint_; }
    void set_hint(std::string text);
    bool show_hint() const { return show_hint_; }
    void set_show_hint(bool on);

    // A view registers here to redraw after any change; returns an id.
    int observe(Observer observer);
    void unobserve(int id);

protected:
    void changed();

private:
    std::string name_;
    Bounds bounds_;
    bool enabled_ = true;
    bool visible_ = true;
    std::string hint_;
    bool show_hint_ = true;
    std::vector<std::pair<int, Observer>> observers_;
    int next_observer_ = 1;
};

enum class Orientation { Horizontal, Vertical };

// Scroll bar or track bar. Setting the position clamps it to the range and
// runs on_change only when the position really changes, whoever sets it.
class Slider : public Control {
public:
    Slider(std::string name, int min, int max, int position, int small_change = 1, int large_change = 1,
           Orientation orientation = Orientation::Horizontal);
    ControlKind kind() const override { return ControlKind::Slider; }

    int min() const { return min_; }
    int max() const { return max_; }
    int position() const { return position_; }
    int small_change() const { return small_change_; }
    int large_change() const { return large_change_; }
    Orientation orientation() const { return orientation_; }

    void set_position(int position);
    // Changes the range; the position is clamped into it (running on_change if it moves).
    void set_range(int min, int max);

    std::function<void()> on_change;

private:
    int min_, max_, position_, small_change_, large_change_;
    Orientation orientation_;
};

// Check box. Setting its state always runs on_click, changed or not.
class CheckBox : public Control {
public:
    CheckBox(std::string name, std::string caption, bool checked = false);
    ControlKind kind() const override { return ControlKind::CheckBox; }

    bool checked() const { return checked_; }
    void set_checked(bool checked);
    const std::string& caption() const { return caption_; }
    void set_caption(std::string caption);

    std::function<void()> on_click;

private:
    std::string caption_;
    bool checked_;
};

// Drop-down list. Selecting an entry (user or program) runs on_change when
// the shown text changes, then on_click.
class ListBox : public Control {
public:
    explicit ListBox(std::string name, std::vector<std::string> items = {}, int item_index = -1);
    ControlKind kind() const override { return ControlKind::List; }

    const std::vector<std::string>& items() const { return items_; }
    int item_index() const { return item_index_; }
    const std::string& text() const { return text_; }

    void clear();  // empties items and text without running handlers
    void add(std::string item);
    void set_item_index(int index);
    // Shows `text`; the selection becomes the entry with that text, or none.
    void set_text(std::string text);

    std::function<void()> on_change;
    std::function<void()> on_click;

private:
    std::vector<std::string> items_;
    int item_index_;
    std::string text_;
};

// Group of radio buttons: one selected item; selecting runs on_click.
class RadioGroup : public Control {
public:
    RadioGroup(std::string name, std::string caption, std::vector<std::string> items, int item_index,
               int columns = 1);
    ControlKind kind() const override { return ControlKind::RadioGroup; }

    const std::string& caption() const { return caption_; }
    const std::vector<std::string>& items() const { return items_; }
    int columns() const { return columns_; }
    int item_index() const { return item_index_; }
    void set_item_index(int index);  // runs on_click when the selection changes

    std::function<void()> on_click;

private:
    std::string caption_;
    std::vector<std::string> items_;
    int item_index_;
    int columns_;
};

class Button : public Control {
public:
    Button(std::string name, std::string caption);
    ControlKind kind() const override { return ControlKind::Button; }

    const std::string& caption() const { return caption_; }
    void set_caption(std::string caption);
    // Runs on_click when the button is enabled.
    void click();

    std::function<void()> on_click;

private:
    std::string caption_;
};

// A pair of arrow buttons.
class UpDown : public Control {
public:
    explicit UpDown(std::string name) : Control(std::move(name)) {}
    ControlKind kind() const override { return ControlKind::UpDown; }
    void click_up() {
        if (enabled() && on_up) on_up();
    }
    void click_down() {
        if (enabled() && on_down) on_down();
    }

    std::function<void()> on_up;
    std::function<void()> on_down;
};

class Label : public Control {
public:
    Label(std::string name, std::string caption);
    ControlKind kind() const override { return ControlKind::Label; }

    const std::string& caption() const { return caption_; }
    void set_caption(std::string caption);

private:
    std::string caption_;
};

// One-line edit field. A typed key goes through on_key_press first, which may
// refuse it; the text can also be set by the program. on_change runs when the
// text changes.
class Edit : public Control {
public:
    Edit(std::string name, std::string text = {});
    ControlKind kind() const override { return ControlKind::Edit; }

    const std::string& text() const { return text_; }
    void set_text(std::string text);
    // A key typed by the user: '\b' is Backspace. Returns true when accepted.
    bool type_key(char key);

    std::function<bool(char)> on_key_press;  // false discards the key
    std::function<void()> on_change;

private:
    std::string text_;
};

// LED meter or gauge: shows a position in min..max; values outside are
// clamped for display. `second` and `third` are where the colours change.
class Meter : public Control {
public:
    Meter(std::string name, int min, int max, int second, int third, int leds = 30);
    ControlKind kind() const override { return ControlKind::Meter; }

    int min() const { return min_; }
    int max() const { return max_; }
    int leds() const { return leds_; }
    int second() const { return second_; }
    int third() const { return third_; }
    int value() const { return value_; }
    void set_value(int value);
    void set_third(int third);

private:
    int min_, max_, second_, third_, leds_;
    int value_ = 0;
};

// Periodic timer: the view calls tick() every interval while enabled.
class Timer : public Control {
public:
    Timer(std::string name, int interval_ms, bool enabled = true);
    ControlKind kind() const override { return ControlKind::Timer; }

    int interval_ms() const { return interval_ms_; }
    void tick() {
        if (enabled() && on_timer) on_timer();
    }

    std::function<void()> on_timer;

private:
    int interval_ms_;
};

}  // namespace zestrano
