#pragma once
// Application-wide set-up of the desktop window: what must happen before the
// QApplication exists (web engine environment) and the look after it.
#include <QString>
#include <string>

class QApplication;

namespace zestrano::ui {

// Before QApplication: lets the embedded web view start without a display,
// without a GPU and as root (the browser's sandbox refuses root). Values the
// user has set are kept.
void prepare_application_environment();

// After QApplication: a style and a font that fit the windows' pixel layout.
void install_look(QApplication& app);

inline QString qstr(const std::string& s) { return QString::fromStdString(s); }

}  // namespace zestrano::ui
