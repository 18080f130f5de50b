// zestrano: the desktop window.
#include <QApplication>
#include <QCommandLineParser>

#include "app/main_window.h"
#include "common/program_folder.h"
#include "ui/look.h"
#include "ui/main_window_view.h"
#include "ui/qt_dialogs.h"

int main(int argc, char** argv) {
    using namespace zestrano;
    // Runs before QApplication is constructed.
    ui::prepare_application_environment();
    QApplication app(argc, argv);
    QApplication::setApplicationName(TForm1::kApplicationTitle);
    QApplication::setApplicationVersion("3.04");
    // The application quits only when the main view emits closed, connected below.
    app.setQuitOnLastWindowClosed(false);  // hidden editor windows must not keep it alive either

    QCommandLineParser options;
    options.setApplicationDescription("Zestrano guitar multi-effects");
    options.addHelpOption();
    options.addVersionOption();
    const QCommandLineOption home("home", "Program folder (default: beside the executable)", "DIR");
    options.addOption(home);
    // process handles --help and --version itself and ends the program for them.
    options.process(app);
    // An empty --home value takes the default folder beside the executable.
    set_program_folder(resolve_program_folder(options.value(home).toStdString()));

    ui::install_look(app);
    ui::QtDialogs qt_dialogs;
    // Dialogs are registered before the form exists and cleared only after the inner scope has
    // destroyed the form and its view.
    set_dialogs(&qt_dialogs);

    int code = 0;
    {
        // The view is destroyed before the form it refers to, because locals are destroyed in
        // reverse order.
        TForm1 form;
        ui::MainWindowView window(form);
        QObject::connect(&window, &ui::MainWindowView::closed, &app, &QApplication::quit);
        form.Show();
        code = app.exec();
    }
    set_dialogs(nullptr);
    return code;
}
