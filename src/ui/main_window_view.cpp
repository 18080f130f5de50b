#include "ui/main_window_view.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>

#include "app/main_window.h"
#include "skins/skin_list.h"
#include "ui/help_menu.h"
#include "ui/skinning.h"

namespace zestrano::ui {

// Sees every key of the application first, so F1..F12 reach the main window
// whichever of its controls has the focus (drop-down lists included). The
// window acts on the release; the press does nothing anywhere.
class MainWindowView::FunctionKeys : public QObject {
public:
    FunctionKeys(MainWindowView& window) : QObject(&window), window_(window) { qApp->installEventFilter(this); }
    ~FunctionKeys() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() < Qt::Key_F1 || key->key() > Qt::Key_F12) return false;
        if (!belongs_to_window(qobject_cast<QWidget*>(watched))) return false;
        if (event->type() == QEvent::KeyRelease && !key->isAutoRepeat())
            window_.model().FormKeyUp(kVirtualKeyF1 + (key->key() - Qt::Key_F1));
        return true;
    }

private:
    bool belongs_to_window(QWidget* w) const {
        // Pop-ups (an open drop-down list) are windows of their own: follow parents.
        for (; w; w = w->parentWidget())
            if (w == &window_) return true;
        return false;
    }
    static constexpr int kVirtualKeyF1 = 112;
    MainWindowView& window_;
};

MainWindowView::MainWindowView(TForm1& form)
    : FormView(form, {form.transport().ScrollBar_waveInGain.name(), form.transport().ScrollBar_waveOutGain.name()}),
      model_(form),
      editors_(form.chain()) {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    function_keys_ = new FunctionKeys(*this);

    for (int n = 1; n <= ChainEditor::kSlots; ++n)
        if (QWidget* tune = widget(form.chain().slot(n).spSkinButton.name())) tune->installEventFilter(this);
    latency_limit_ = widget(form.transport().TrackBar_Latency_Porog.name());
    if (latency_limit_) latency_limit_->installEventFilter(this);

    form.chain().move_pointer = [](int dy) { QCursor::setPos(QCursor::pos() + QPoint(0, dy)); };

    // The help menu drops down below its button; an entry opens its address.
    auto* menu = new HelpMenu(
        [this](int entry) {
            if (this->form()) model_.HelpMenuClick(entry);
        },
        this);
    help_menu_ = menu;
    if (auto* button = widget_as<QPushButton>(form.spSkinMenuButton1.name())) {
        button->setIcon(menu_icon("help"));
        connect(button, &QPushButton::clicked, menu,
                [menu, button] { menu->popup(button->mapToGlobal(QPoint(0, button->height()))); });
    }

    banner_ = new QLabel(this);
    banner_->setObjectName("Image1");
    const Bounds& b = TForm1::kImage1;
    banner_->setGeometry(b.left, b.top, b.width, b.height);
    banner_->setCursor(Qt::PointingHandCursor);
    banner_->installEventFilter(this);

    // The skin loaded while the model was created, then every later one.
    skin_loaded(form.skins().current());
    form.skins().on_skin_loaded = [this](const Skin& skin) {
        if (this->form()) skin_loaded(skin);
    };
    FormView::set_first_showing_hook([this](FormView& window) {
        if (&window != this) apply_skin(window, SkinList::load_current());
    });

    // START and STOP finish on the window thread as soon as their device
    // steps are done; the worker only posts. The guard drops a late post that
    // arrives after this window is gone.
    QPointer<MainWindowView> guard(this);
    form.transport().wake = [guard] {
        QMetaObject::invokeMethod(
            qApp,
            [guard] {
                if (guard && guard->form()) guard->model_.transport().pump();
            },
            Qt::QueuedConnection);
    };
}

MainWindowView::~MainWindowView() {
    FormView::set_first_showing_hook(nullptr);
    if (form()) {
        model_.chain().move_pointer = nullptr;
        model_.skins().on_skin_loaded = nullptr;
    }
}

void MainWindowView::skin_loaded(const Skin& skin) {
    apply_skin(*this, skin);
    banner_->setPixmap(banner_picture(skin));
}

bool MainWindowView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == latency_limit_ && form()) {
        if (event->type() == QEvent::Enter) model_.transport().TrackBar_Latency_PorogMouseEnter();
        if (event->type() == QEvent::Leave) model_.transport().TrackBar_Latency_PorogMouseLeave();
    }
    if (event->type() == QEvent::MouseButtonRelease && form()) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (watched == banner_) {
            if (mouse->button() == Qt::LeftButton && banner_->rect().contains(mouse->position().toPoint()))
                model_.Image1Click();
            return true;
        }
        auto* tune = qobject_cast<QWidget*>(watched);
        if (mouse->button() == Qt::RightButton && tune && tune->rect().contains(mouse->position().toPoint())) {
            const std::string name = tune->objectName().toStdString();
            for (int n = 1; n <= ChainEditor::kSlots; ++n) {
                if (model_.chain().slot(n).spSkinButton.name() == name) {
                    model_.chain().TuneRightRelease(n, mouse->position().toPoint().y());
                    return true;
                }
            }
        }
    }
    return FormView::eventFilter(watched, event);
}

void MainWindowView::closeEvent(QCloseEvent* event) {
    FormView::closeEvent(event);
    emit closed();
}

}  // namespace zestrano::ui
