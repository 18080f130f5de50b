// Qt widget tests run offscreen, one QApplication per test program.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>

#include "app/main_window.h"
#include "ui/look.h"

namespace {
// The offscreen platform cannot raise windows or grab the keyboard; it says so
// on every showing. Everything else gets through.
void quiet_offscreen(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith("This plugin does not support")) return;
    qt_message_output(type, context, message);
}
}  // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(quiet_offscreen);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // A private runtime folder keeps Qt quiet about a missing or shared one.
    std::string runtime = (std::filesystem::temp_directory_path() / "zestrano-ui-XXXXXX").string();
    if (::mkdtemp(runtime.data())) ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    zestrano::ui::prepare_application_environment();

    QApplication app(argc, argv);
    QApplication::setApplicationName(zestrano::TForm1::kApplicationTitle);
    app.setQuitOnLastWindowClosed(false);
    zestrano::ui::install_look(app);

    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(runtime, ec);
    return result;
}
