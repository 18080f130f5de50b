/*
 * Builds a Qt window from a Form model and keeps the window in step with it. bind creates one
 * widget, or one timer, per control and connects the widget's user signals to the control's
 * setters. It also observes the control, so each change re-runs a sync that copies bounds, enabled
 * state, visibility, hint and the kind's own state into the widget. Syncs block the widget's
 * signals where needed, so copying into the widget never feeds back into the model. Form events
 * show, hide, retitle or tear down the window. After Destroyed the view drops its bindings and
 * never reaches the form again.
 */
#include "ui/form_view.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include "ui/led_meter.h"
#include "ui/look.h"

namespace zestrano::ui {

namespace {

// Typed keys of an edit field go through the control's key rule; the field's
// text only ever changes through the control. Cursor keys pass.
class EditKeys : public QObject {
public:
    EditKeys(Edit& edit, QObject* parent) : QObject(parent), edit_(edit) {}

protected:
    // Returning true swallows the key, so the QLineEdit never edits itself. The control's type_key
    // changes the text, and the change comes back to the widget through sync.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Backspace) {
            edit_.type_key('\b');
            return true;
        }
        // Paste, cut and Delete are swallowed without any effect, so only typed characters and
        // backspace reach the control.
        if (key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Cut) || key->key() == Qt::Key_Delete)
            return true;
        const QString text = key->text();
        // A single printable ASCII character is passed to the control as a char.
        if (text.size() == 1 && text[0].isPrint() && text[0].unicode() < 128) {
            edit_.type_key(static_cast<char>(text[0].unicode()));
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    Edit& edit_;
};

// One hook shared by every FormView. It is held in a function-local static, so it exists at its
// first use.
std::function<void(FormView&)>& first_showing_hook() {
    static std::function<void(FormView&)> hook;
    return hook;
}

// "ScrollBar_Gain", "spSkinScrollBar17": scroll bars; "TrackBar_...": track bars.
bool looks_like_scroll_bar(const Control& c) { return c.name().find("ScrollBar") != std::string::npos; }

// The offset is subtracted so controls moved to the extra window keep their positions relative to
// one another. Geometry and tooltip are set only when they differ, and the tooltip is empty unless
// show_hint is on.
void sync_common(const Control& c, QWidget* w, QPoint offset) {
    const Bounds& b = c.bounds();
    const QRect place(b.left - offset.x(), b.top - offset.y(), b.width, b.height);
    if (w->geometry() != place) w->setGeometry(place);
    w->setEnabled(c.enabled());
    w->setVisible(c.visible());
    const QString tip = c.show_hint() ? qstr(c.hint()) : QString();
    if (w->toolTip() != tip) w->setToolTip(tip);
}

// Signals are blocked, so setting the range or the value here doesn't call set_position back into
// the model.
void sync_slider(const Slider& s, QAbstractSlider* w) {
    const QSignalBlocker block(w);
    if (w->minimum() != s.min() || w->maximum() != s.max()) w->setRange(s.min(), s.max());
    if (w->value() != s.position()) w->setValue(s.position());
}

void sync_list(const ListBox& l, QComboBox* w) {
    const QSignalBlocker block(w);
    // Items are compared text by text, and the combo box is refilled only when the count or any
    // text differs. A plain index change keeps the existing items.
    bool same = w->count() == static_cast<int>(l.items().size());
    for (int i = 0; same && i < w->count(); ++i) same = w->itemText(i) == qstr(l.items()[static_cast<std::size_t>(i)]);
    if (!same) {
        w->clear();
        for (const auto& item : l.items()) w->addItem(qstr(item));
    }
    // A text that is no entry of the list ("There is no Effects") shows as the placeholder.
    w->setPlaceholderText(l.item_index() < 0 ? qstr(l.text()) : QString());
    // An index of -1 selects nothing, which leaves the placeholder showing.
    w->setCurrentIndex(l.item_index());
}

void sync_radio(const RadioGroup& r, QGroupBox* box, QButtonGroup* group) {
    box->setTitle(qstr(r.caption()));
    // An exclusive group won't let its checked button be unchecked, so exclusivity is off while
    // states are set. This lets an index matching no button clear them all.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons()) {
        const QSignalBlocker block(b);
        b->setChecked(group->id(b) == r.item_index());
    }
    group->setExclusive(true);
}

}  // namespace

// The window takes the fixed size of the form's client area. track_bars names sliders that stay
// sliders even when their name contains "ScrollBar".
FormView::FormView(Form& form, const std::set<std::string>& track_bars) : QWidget(nullptr, Qt::Window), form_(&form) {
    setObjectName(qstr(form.name()));
    setWindowTitle(qstr(form.caption()));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(form.client_width(), form.client_height());
    // Controls that a form keeps outside its client area (a developer's
    // panel) are offered in a window of their own, from the context menu.
    const QRect client(0, 0, form.client_width(), form.client_height());
    QRect outside;
    for (Control* c : form.controls()) {
        const Bounds& b = c->bounds();
        const QRect r(b.left, b.top, b.width, b.height);
        // outside becomes the union of every non-empty control rectangle lying wholly outside the
        // client area. Example: with a 300x200 client, controls at (400,10,50,20) and
        // (400,40,50,20) unite to (400,10,50,50). The offset is then (392,2), the extra window is
        // 66x66, and the first control sits at (8,8) in it.
        if (!r.isEmpty() && !r.intersects(client)) outside |= r;
    }
    QPoint offset;
    if (!outside.isEmpty()) {
        constexpr int kMargin = 8;  // pixels around the moved controls
        extra_ = new QWidget(this, Qt::Tool);
        extra_->setObjectName(qstr(form.name() + "_more"));
        extra_->setWindowTitle(qstr(form.caption()));
        offset = outside.topLeft() - QPoint(kMargin, kMargin);
        extra_->setFixedSize(outside.width() + 2 * kMargin, outside.height() + 2 * kMargin);
        auto* more = new QAction("More controls...", this);
        connect(more, &QAction::triggered, extra_, [this] {
            extra_->show();
            extra_->raise();
        });
        addAction(more);
        setContextMenuPolicy(Qt::ActionsContextMenu);
    }
    for (Control* c : form.controls()) {
        const Bounds& b = c->bounds();
        const QRect r(b.left, b.top, b.width, b.height);
        // This repeats the test used to build outside, so the extra window holds exactly the
        // controls counted there.
        const bool moved = extra_ && !r.isEmpty() && !r.intersects(client);
        bind(*c, track_bars.contains(c->name()), moved ? extra_ : this, moved ? offset : QPoint());
    }
    // The observer id is kept so the destructor can unobserve the form.
    form_observer_ = form.observe([this](Form&, Form::Event event) { form_event(event); });
}

FormView::~FormView() {
    // The form and controls are unobserved only while the form exists. After forget_form, form_ is
    // null and bindings_ is empty.
    if (form_) {
        form_->unobserve(form_observer_);
        for (const Binding& b : bindings_) b.control->unobserve(b.observer);
    }
}

QWidget* FormView::widget(std::string_view control_name) const {
    for (const Binding& b : bindings_)
        if (b.control->name() == control_name) return qobject_cast<QWidget*>(b.object);
    return nullptr;
}

void FormView::forget_form() {
    // The form and its controls are gone (or going): never touch them again,
    // and keep the widgets from reaching them.
    form_ = nullptr;
    // disconnect drops every connection from the widget, including the lambdas that hold
    // references to controls.
    for (const Binding& b : bindings_) b.object->disconnect();
    bindings_.clear();
}

void FormView::form_event(Form::Event event) {
    switch (event) {
        case Form::Event::Shown:
            // The hook and the centring run once per view, on its first Shown, with the hook
            // first.
            if (!placed_) {
                placed_ = true;
                if (first_showing_hook()) first_showing_hook()(*this);
                centre_on_screen();
            }
            if (isMinimized())
                showNormal();
            else
                show();
            raise();
            activateWindow();
            emit shown();
            break;
        case Form::Event::Hidden:
            hide();
            if (extra_) extra_->hide();
            break;
        case Form::Event::CaptionChanged:
            if (form_) setWindowTitle(qstr(form_->caption()));
            break;
        case Form::Event::Destroyed:
            forget_form();
            hide();
            // Deleting happens only when set_delete_with_form asked for it. Nothing after this
            // line touches the object.
            if (delete_with_form_) delete this;
            break;
    }
}

void FormView::set_first_showing_hook(std::function<void(FormView&)> hook) { first_showing_hook() = std::move(hook); }

void FormView::centre_on_screen() {
    if (QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

// A user's close is refused and passed to the form's Close, and hiding is left to the form's
// events. Once the form is gone, the close goes ahead.
void FormView::closeEvent(QCloseEvent* event) {
    if (!form_) {
        event->accept();
        return;
    }
    event->ignore();
    form_->Close();
}

void FormView::bind(Control& control, bool track_bar, QWidget* host, QPoint offset) {
    QObject* object = nullptr;
    std::function<void()> sync;

    switch (control.kind()) {
        case ControlKind::Slider: {
            auto& s = static_cast<Slider&>(control);
            const auto orientation = s.orientation() == Orientation::Vertical ? Qt::Vertical : Qt::Horizontal;
            // A control whose name contains "ScrollBar" becomes a QScrollBar unless track_bars
            // lists it. Every other slider becomes a QSlider.
            QAbstractSlider* w = looks_like_scroll_bar(s) && !track_bar
                                     ? static_cast<QAbstractSlider*>(new QScrollBar(orientation, host))
                                     : new QSlider(orientation, host);
            // Vertical bars have their minimum at the top, as the windows were
            // designed; the arrow keys move a horizontal bar the way they point.
            if (orientation == Qt::Vertical && qobject_cast<QSlider*>(w)) {
                w->setInvertedAppearance(true);
                w->setInvertedControls(true);
            }
            if (orientation == Qt::Horizontal) w->setInvertedControls(false);
            w->setSingleStep(s.small_change());
            w->setPageStep(s.large_change());
            // valueChanged fires for both user and programmatic changes. sync_slider blocks
            // signals, so only user moves reach set_position.
            connect(w, &QAbstractSlider::valueChanged, w, [&s](int v) { s.set_position(v); });
            sync = [&s, w] { sync_slider(s, w); };
            object = w;
            break;
        }
        case ControlKind::CheckBox: {
            auto& c = static_cast<CheckBox&>(control);
            auto* w = new QCheckBox(host);
            // clicked() comes from the user only; the model runs the handler.
            connect(w, &QCheckBox::clicked, w, [&c](bool checked) { c.set_checked(checked); });
            sync = [&c, w] {
                const QSignalBlocker block(w);
                w->setText(qstr(c.caption()));
                w->setChecked(c.checked());
            };
            object = w;
            break;
        }
        case ControlKind::List: {
            auto& l = static_cast<ListBox&>(control);
            auto* w = new QComboBox(host);
            w->setMaxVisibleItems(20);
            // activated is emitted only for the user's choice, not when sync sets the index.
            connect(w, &QComboBox::activated, w, [&l](int i) { l.set_item_index(i); });
            sync = [&l, w] { sync_list(l, w); };
            object = w;
            break;
        }
        case ControlKind::RadioGroup: {
            auto& r = static_cast<RadioGroup&>(control);
            auto* box = new QGroupBox(host);
            auto* grid = new QGridLayout(box);
            grid->setContentsMargins(6, 2, 6, 2);
            grid->setSpacing(2);
            auto* group = new QButtonGroup(box);
            const int columns = std::max(1, r.columns());
            const int count = static_cast<int>(r.items().size());
            // rows is count divided by columns, rounded up. Example: 5 items in 2 columns give 3
            // rows, placed at (0,0), (1,0), (2,0), (0,1) and (1,1). With no items, rows is 0, but
            // the loop never runs, so nothing divides by it.
            const int rows = (count + columns - 1) / columns;
            for (int i = 0; i < count; ++i) {
                auto* b = new QRadioButton(qstr(r.items()[static_cast<std::size_t>(i)]), box);
                b->setObjectName(qstr(r.name() + "_" + std::to_string(i)));
                group->addButton(b, i);
                grid->addWidget(b, i % rows, i / rows);  // items fill a column, then the next
            }
            connect(group, &QButtonGroup::idClicked, box, [&r](int i) { r.set_item_index(i); });
            sync = [&r, box, group] { sync_radio(r, box, group); };
            object = box;
            break;
        }
        case ControlKind::Button: {
            auto& b = static_cast<Button&>(control);
            auto* w = new QPushButton(host);
            w->setAutoDefault(false);
            connect(w, &QPushButton::clicked, w, [&b] { b.click(); });
            sync = [&b, w] { w->setText(qstr(b.caption())); };
            object = w;
            break;
        }
        case ControlKind::UpDown: {
            auto& u = static_cast<UpDown&>(control);
            auto* w = new QWidget(host);
            auto* row = new QHBoxLayout(w);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(1);
            auto* up = new QToolButton(w);
            up->setArrowType(Qt::UpArrow);
            up->setObjectName(qstr(u.name() + "_up"));
            auto* down = new QToolButton(w);
            down->setArrowType(Qt::DownArrow);
            down->setObjectName(qstr(u.name() + "_down"));
            for (QToolButton* b : {up, down}) b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            row->addWidget(up);
            row->addWidget(down);
            connect(up, &QToolButton::clicked, w, [&u] { u.click_up(); });
            connect(down, &QToolButton::clicked, w, [&u] { u.click_down(); });
            // The arrow pair has no state to copy, but full_sync still applies bounds, enabled
            // state, visibility and hint.
            sync = [] {};
            object = w;
            break;
        }
        case ControlKind::Label: {
            auto& l = static_cast<Label&>(control);
            auto* w = new QLabel(host);
            sync = [&l, w] { w->setText(qstr(l.caption())); };
            object = w;
            break;
        }
        case ControlKind::Edit: {
            auto& e = static_cast<Edit&>(control);
            auto* w = new QLineEdit(host);
            w->setContextMenuPolicy(Qt::NoContextMenu);
            w->installEventFilter(new EditKeys(e, w));
            sync = [&e, w] {
                if (w->text() != qstr(e.text())) w->setText(qstr(e.text()));
            };
            object = w;
            break;
        }
        case ControlKind::Meter: {
            auto& m = static_cast<Meter&>(control);
            auto* w = new LedMeter(host);
            sync = [&m, w] {
                w->set_scale(m.min(), m.max(), m.second(), m.third(), m.leds());
                w->set_value(m.value());
            };
            object = w;
            break;
        }
        case ControlKind::Timer: {
            auto& t = static_cast<Timer&>(control);
            auto* timer = new QTimer(host);
            // The interval is read once, here. Sync only starts or stops the timer to follow the
            // control's enabled state.
            timer->setInterval(t.interval_ms());
            connect(timer, &QTimer::timeout, timer, [&t] { t.tick(); });
            sync = [&t, timer] {
                if (t.enabled() && !timer->isActive()) timer->start();
                if (!t.enabled() && timer->isActive()) timer->stop();
            };
            object = timer;
            break;
        }
    }
    // A kind without a case above binds nothing.
    if (!object) return;
    object->setObjectName(qstr(control.name()));

    auto* w = qobject_cast<QWidget*>(object);
    // full_sync holds sync by value and the control by reference. It is valid while the control is
    // observed, which ends in forget_form or the destructor.
    auto full_sync = [&control, w, sync, offset] {
        if (w) sync_common(control, w, offset);
        sync();
    };
    // The first sync runs before observing, so the widget shows the control's state from the
    // start.
    full_sync();
    const int id = control.observe([full_sync](Control&) { full_sync(); });
    // The binding records the control, the object and the observer id, for widget() lookups and
    // for unobserving later.
    bindings_.push_back({&control, object, id});
}

}  // namespace zestrano::ui
