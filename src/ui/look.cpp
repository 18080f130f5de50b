#include "ui/look.h"

#include <unistd.h>

#include <QApplication>
#include <QFont>
#include <QStyleFactory>
#include <cstdlib>

namespace zestrano::ui {

namespace {
void set_if_unset(const char* name, const char* value) {
    if (!std::getenv(name)) ::setenv(name, value, 0);
}
bool has_display() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && std::string(platform).starts_with("offscreen")) return false;
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}
}  // namespace

void prepare_application_environment() {
    std::string flags;
    if (::geteuid() == 0) {
        flags += "--no-sandbox ";
        set_if_unset("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    if (!has_display()) flags += "--disable-gpu ";
    if (!flags.empty()) set_if_unset("QTWEBENGINE_CHROMIUM_FLAGS", flags.c_str());
    // The web view and the windows share one GL context set-up.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void install_look(QApplication& app) {
    if (QStyle* fusion = QStyleFactory::create("Fusion")) app.setStyle(fusion);
    // The windows are laid out in pixels for a small dialog font.
    QFont font = app.font();
    font.setPixelSize(11);
    app.setFont(font);
}

}  // namespace zestrano::ui
