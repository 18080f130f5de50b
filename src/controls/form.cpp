/*
 * Keeps a window's caption, its registered controls, its visibility and a list of observers told
 * about showing, hiding, caption changes and destruction. Show runs one process-wide first-show
 * hook and then FormShow, but only the first time a form is shown. Close runs FormClose before
 * hiding. Each observer gets an id that unobserve takes back.
 */
#include "controls/form.h"

#include <algorithm>

namespace zestrano {

namespace {
// A function-local static, so one hook is shared by every Form and is created on first use.
std::function<void(Form&)>& first_show_hook() {
    static std::function<void(Form&)> hook;
    return hook;
}
}  // namespace

Form::Form(std::string name, std::string caption, int client_width, int client_height)
    : name_(std::move(name)),
      caption_(std::move(caption)),
      client_width_(client_width),
      client_height_(client_height) {}

Form::~Form() { notify_destroyed(); }

void Form::notify_destroyed() {
    // A derived destructor may call this before ~Form calls it again, so the flag makes Destroyed
    // fire only once.
    if (destroyed_notified_) return;
    destroyed_notified_ = true;
    notify(Event::Destroyed);
    observers_.clear();
}

void Form::set_caption(std::string caption) {
    caption_ = std::move(caption);
    notify(Event::CaptionChanged);
}

Control* Form::find(std::string_view name) const {
    const auto it = std::find_if(controls_.begin(), controls_.end(),
                                 [name](const Control* c) { return c->name() == name; });
    // Controls are searched in registration order, so with a duplicate name the first one
    // registered is returned.
    return it == controls_.end() ? nullptr : *it;
}

void Form::Show() {
    // shown_ is set before the hook runs, so a Show called from inside the hook or FormShow skips
    // this block.
    if (!shown_) {
        shown_ = true;
        if (first_show_hook()) first_show_hook()(*this);
        FormShow();
    }
    // Unlike Hide, which returns early, this notifies Shown on every call, even when the form is
    // already visible.
    visible_ = true;
    notify(Event::Shown);
}

void Form::Close() {
    FormClose();
    Hide();
}

void Form::Hide() {
    if (!visible_) return;
    visible_ = false;
    notify(Event::Hidden);
}

int Form::observe(Observer observer) {
    // Ids start at 1 and only increase, so they are not reused, and unobserve with an unknown id
    // removes nothing.
    const int id = next_observer_++;
    observers_.emplace_back(id, std::move(observer));
    return id;
}

void Form::unobserve(int id) {
    std::erase_if(observers_, [id](const auto& entry) { return entry.first == id; });
}

void Form::notify(Event event) {
    // Iterating a copy lets observers observe or unobserve while being notified; one removed
    // mid-loop still gets this event.
    const auto snapshot = observers_;
    for (const auto& entry : snapshot) entry.second(*this, event);
}

void Form::set_first_show_hook(std::function<void(Form&)> hook) { first_show_hook() = std::move(hook); }

}  // namespace zestrano
