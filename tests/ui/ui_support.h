#pragma once
// Helpers for driving real widgets offscreen.
#include <QComboBox>
#include <QWidget>
#include <functional>
#include <string>

namespace zestrano::test {

// Processes events until `done` holds or `timeout_ms` passes; returns `done()`.
bool wait_for(const std::function<bool()>& done, int timeout_ms = 5000);

// Chooses entry `index` the way a user does: opens the list and clicks it.
void choose(QComboBox* combo, int index);

// Runs `action` once a modal dialog of that class (QFileDialog, QMessageBox)
// is up, polling for it from the event loop that the dialog runs.
void when_modal(const char* class_name, std::function<void(QWidget*)> action);

// Saves a picture of `widget` as build/screenshots/<name>.png; returns the path.
std::string screenshot(QWidget* widget, const std::string& name);

}  // namespace zestrano::test
