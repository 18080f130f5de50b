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

// Runs `action` on the next modal dialog once it is up (polling for it).
void when_modal(std::function<void(QWidget*)> action);

// Saves a picture of `widget` as build/screenshots/<name>.png; returns the path.
std::string screenshot(QWidget* widget, const std::string& name);

}  // namespace zestrano::test
