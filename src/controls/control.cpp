/*
 * Setters follow one pattern: store the new state, call changed() so every observer sees it, then
 * run the control's handler, so a handler already reads the new value. Most setters return early
 * when nothing changes, but CheckBox::set_checked and ListBox::set_item_index notify and run
 * on_click even for the same value. Handlers run whether the user or the program made the change.
 */
#include "controls/control.h"

#include <algorithm>

namespace zestrano {

// Notifies even when the bounds are unchanged.
void Control::set_bounds(int left, int top, int width, int height) {
    bounds_ = {left, top, width, height};
    changed();
}

void Control::set_enabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    changed();
}

void Control::set_visible(bool on) {
    if (visible_ == on) return;
    visible_ = on;
    changed();
}

void Control::set_hint(std::string text) {
    hint_ = std::move(text);
    changed();
}

void Control::set_show_hint(bool on) {
    show_hint_ = on;
    changed();
}

// Ids start at 1 and only grow, so a removed id is never handed out again.
int Control::observe(Observer observer) {
    const int id = next_observer_++;
    observers_.emplace_back(id, std::move(observer));
    return id;
}

void Control::unobserve(int id) {
    // An unknown id removes nothing.
    std::erase_if(observers_, [id](const auto& entry) { return entry.first == id; });
}

void Control::changed() {
    // Copy: an observer may unobserve while being notified.
    const auto snapshot = observers_;
    // An observer added during notification waits for the next change; one removed during it still
    // gets this call.
    for (const auto& entry : snapshot) entry.second(*this);
}

Slider::Slider(std::string name, int min, int max, int position, int small_change, int large_change,
               Orientation orientation)
    : Control(std::move(name)),
      min_(min),
      max_(max),
      position_(std::clamp(position, min, max)),
      small_change_(small_change),
      large_change_(large_change),
      orientation_(orientation) {}

void Slider::set_position(int position) {
    position = std::clamp(position, min_, max_);
    if (position == position_) return;
    position_ = position;
    changed();
    if (on_change) on_change();
}

// A max below min is raised to min; set_position then clamps the old position. At 8 in range
// 0..10, set_range(0,5) moves it to 5 and runs on_change.
void Slider::set_range(int min, int max) {
    min_ = min;
    max_ = std::max(min, max);
    changed();
    set_position(position_);
}

CheckBox::CheckBox(std::string name, std::string caption, bool checked)
    : Control(std::move(name)), caption_(std::move(caption)), checked_(checked) {}

void CheckBox::set_checked(bool checked) {
    checked_ = checked;
    changed();
    if (on_click) on_click();
}

void CheckBox::set_caption(std::string caption) {
    caption_ = std::move(caption);
    changed();
}

// An out-of-range initial index leaves no selection and empty text.
ListBox::ListBox(std::string name, std::vector<std::string> items, int item_index)
    : Control(std::move(name)), items_(std::move(items)), item_index_(-1) {
    if (item_index >= 0 && item_index < static_cast<int>(items_.size())) {
        item_index_ = item_index;
        text_ = items_[static_cast<std::size_t>(item_index)];
    }
}

void ListBox::clear() {
    items_.clear();
    item_index_ = -1;
    text_.clear();
    changed();
}

void ListBox::add(std::string item) {
    items_.push_back(std::move(item));
    changed();
}

void ListBox::set_item_index(int index) {
    // Anything out of range, such as 7 in a three-item list, means no selection and empty text.
    if (index < -1 || index >= static_cast<int>(items_.size())) index = -1;
    item_index_ = index;
    std::string text = index >= 0 ? items_[static_cast<std::size_t>(index)] : std::string();
    // Compared before the move; selecting another entry with the same text skips on_change but
    // still runs on_click.
    const bool text_changed = text != text_;
    text_ = std::move(text);
    changed();
    if (text_changed && on_change) on_change();
    if (on_click) on_click();
}

void ListBox::set_text(std::string text) {
    const auto it = std::find(items_.begin(), items_.end(), text);
    // Text not among the items leaves no selection but is still shown.
    item_index_ = it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
    const bool text_changed = text != text_;
    text_ = std::move(text);
    changed();
    if (text_changed && on_change) on_change();
}

RadioGroup::RadioGroup(std::string name, std::string caption, std::vector<std::string> items, int item_index,
                       int columns)
    : Control(std::move(name)),
      caption_(std::move(caption)),
      items_(std::move(items)),
      item_index_(item_index),
      columns_(columns) {}

void RadioGroup::set_item_index(int index) {
    if (index < -1 || index >= static_cast<int>(items_.size())) index = -1;
    // Unlike ListBox, repeating the current index does nothing and runs no handler.
    if (index == item_index_) return;
    item_index_ = index;
    changed();
    if (on_click) on_click();
}

Button::Button(std::string name, std::string caption) : Control(std::move(name)), caption_(std::move(caption)) {}

void Button::set_caption(std::string caption) {
    caption_ = std::move(caption);
    changed();
}

void Button::click() {
    if (enabled() && on_click) on_click();
}

Label::Label(std::string name, std::string caption) : Control(std::move(name)), caption_(std::move(caption)) {}

void Label::set_caption(std::string caption) {
    if (caption == caption_) return;
    caption_ = std::move(caption);
    changed();
}

Edit::Edit(std::string name, std::string text) : Control(std::move(name)), text_(std::move(text)) {}

void Edit::set_text(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    changed();
    if (on_change) on_change();
}

bool Edit::type_key(char key) {
    if (on_key_press && !on_key_press(key)) return false;
    // Edits a copy and goes through set_text, so Backspace on empty text changes nothing and runs
    // no on_change, yet still returns true.
    std::string text = text_;
    if (key == '\b') {
        if (!text.empty()) text.pop_back();
    } else {
        text.push_back(key);
    }
    set_text(std::move(text));
    return true;
}

Meter::Meter(std::string name, int min, int max, int second, int third, int leds)
    : Control(std::move(name)), min_(min), max_(max), second_(second), third_(third), leds_(leds), value_(min) {}

void Meter::set_value(int value) {
    // No clamping here; values outside min..max are kept as given.
    if (value == value_) return;
    value_ = value;
    changed();
}

void Meter::set_third(int third) {
    if (third == third_) return;
    third_ = third;
    changed();
}

Timer::Timer(std::string name, int interval_ms, bool enabled) : Control(std::move(name)), interval_ms_(interval_ms) {
    // The base starts enabled, so only false here changes state, and no observer can be registered
    // yet.
    set_enabled(enabled);
}

}  // namespace zestrano
