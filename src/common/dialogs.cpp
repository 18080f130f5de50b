/*
 * Fallback Dialogs implementation plus the process-wide pointer to the active one: messages go to
 * stderr with a prefix, file questions answer nullopt as a cancel, and addresses are printed for
 * the user to open.
 */
#include "common/dialogs.h"

#include <cstdio>

namespace zestrano {

void StderrDialogs::show_error(const std::string& text) { std::fprintf(stderr, "error: %s\n", text.c_str()); }
void StderrDialogs::show_information(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }
void StderrDialogs::show_warning(const std::string& text) { std::fprintf(stderr, "warning: %s\n", text.c_str()); }
std::optional<std::string> StderrDialogs::ask_open_file(const FileDialogRequest&) { return std::nullopt; }
std::optional<std::string> StderrDialogs::ask_save_file(const FileDialogRequest&) { return std::nullopt; }
void StderrDialogs::open_address(const std::string& address) {
    std::fprintf(stderr, "open in your browser: %s\n", address.c_str());
}

namespace {
StderrDialogs stderr_dialogs;
Dialogs* current = &stderr_dialogs;
}  // namespace

Dialogs& dialogs() { return *current; }
// A null argument points back at the static stderr object, so dialogs() never dereferences null.
void set_dialogs(Dialogs* d) { current = d ? d : &stderr_dialogs; }

}  // namespace zestrano
