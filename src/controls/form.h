#pragma once
// A window without a toolkit: caption, client size and its controls in
// creation order, with their bounds. The desktop window builds real widgets
// from this description and binds them to the controls by name.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "controls/control.h"

namespace zestrano {

class Form {
public:
    enum class Event { Shown, Hidden, CaptionChanged, Destroyed };
    using Observer = std::function<void(Form&, Event)>;

    Form(std::string name, std::string caption, int client_width, int client_height);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const std::string& name() const { return name_; }
    const std::string& caption() const { return caption_; }
    void set_caption(std::string caption);
    int client_width() const { return client_width_; }
    int client_height() const { return client_height_; }

    const std::vector<Control*>& controls() const { return controls_; }
    Control* find(std::string_view name) const;
    template <class T>
    T* find_as(std::string_view name) const {
        return dynamic_cast<T*>(find(name));
    }

    // Shows the window (not modal); a window already shown is brought up.
    // The first showing loads the current skin into it (see set_first_show_hook).
    void Show();
    // Closing hides the window; the form's own close handler runs first.
    void Close();
    void Hide();
    bool visible() const { return visible_; }
    // True once the window has been shown and the skin loaded into it.
    bool shown() const { return shown_; }

    int observe(Observer observer);
    void unobserve(int id);

    // Called once per form at its first showing (the skin loader).
    static void set_first_show_hook(std::function<void(Form&)> hook);

protected:
    // Registers a control (a member of the derived class) with its bounds.
    template <class T>
    T& place(T& control, int left, int top, int width, int height) {
        control.set_bounds(left, top, width, height);
        controls_.push_back(&control);
        return control;
    }
    // Registers a control that has no place on the window (a timer).
    template <class T>
    T& own(T& control) {
        controls_.push_back(&control);
        return control;
    }

    // The form's own handlers.
    virtual void FormShow() {}
    virtual void FormClose() {}

    // Derived classes whose destructors need the window closed first call this
    // at the top of their destructor; the base destructor calls it otherwise.
    void notify_destroyed();

private:
    void notify(Event event);

    std::string name_;
    std::string caption_;
    int client_width_;
    int client_height_;
    std::vector<Control*> controls_;
    bool visible_ = false;
    bool shown_ = false;
    bool destroyed_notified_ = false;
    std::vector<std::pair<int, Observer>> observers_;
    int next_observer_ = 1;
};

}  // namespace zestrano
