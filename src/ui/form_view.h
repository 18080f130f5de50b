#pragma once
// A window built from a Form: one real widget per control, chosen by the
// control's kind, placed at the control's bounds and kept in step with it
// through the control's observers. User input goes back through the control
// model, so the handlers run exactly as they do when a program sets them.
#include <QWidget>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "controls/form.h"

namespace zestrano::ui {

class FormView : public QWidget {
    Q_OBJECT
public:
    // Sliders are scroll bars when their name says so ("...ScrollBar..."), else
    // track bars; `track_bars` names scroll bars that are track bars all the same.
    explicit FormView(Form& form, const std::set<std::string>& track_bars = {});
    ~FormView() override;

    // The bound form; nullptr once it has been destroyed.
    Form* form() const { return form_; }

    // The widget bound to the control of that name (its objectName), or nullptr.
    QWidget* widget(std::string_view control_name) const;
    template <class W>
    W* widget_as(std::string_view control_name) const {
        return qobject_cast<W*>(widget(control_name));
    }

    // The window that holds the controls the form places outside its client
    // area (opened from the context menu), or nullptr when there are none.
    QWidget* extra_controls() const { return extra_; }

    // Editor windows live exactly as long as their effect object.
    void set_delete_with_form(bool on) { delete_with_form_ = on; }

    // Called once per window at its first showing, after the form's own
    // first-showing steps: where the current skin styles the window.
    static void set_first_showing_hook(std::function<void(FormView&)> hook);

signals:
    // After every Show of the form, once the window is up.
    void shown();

protected:
    // Closing the window closes the form, which hides the window.
    void closeEvent(QCloseEvent* event) override;
    virtual void form_event(Form::Event event);

private:
    struct Binding {
        Control* control;
        QObject* object;  // the widget, or the QTimer of a timer
        int observer;
    };
    void bind(Control& control, bool track_bar, QWidget* host, QPoint offset);
    void forget_form();
    void centre_on_screen();

    Form* form_;
    int form_observer_ = 0;
    bool delete_with_form_ = false;
    bool placed_ = false;
    QWidget* extra_ = nullptr;  // controls placed outside the client area
    std::vector<Binding> bindings_;
};

}  // namespace zestrano::ui
