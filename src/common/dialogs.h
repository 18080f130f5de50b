#pragma once
// Messages, file dialogs and web addresses: the core asks through this small
// interface. The desktop window answers with real boxes and dialogs, the
// command-line tool with stderr, the tests with a recorder.
#include <optional>
#include <string>

namespace zestrano {

struct FileDialogRequest {
    std::string title;       // "Open file"
    std::string filter;      // "Presets|*.pre"
    std::string folder;      // starting folder; empty = the system's choice
    std::string file_name;   // suggested name; empty = none
    std::string default_extension;  // added when the chosen name has none ("pre")
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual void show_error(const std::string& text) = 0;
    virtual void show_information(const std::string& text) = 0;
    virtual void show_warning(const std::string& text) = 0;
    // nullopt when the user cancels.
    virtual std::optional<std::string> ask_open_file(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> ask_save_file(const FileDialogRequest& request) = 0;
    // Opens a web address or local page in the user's browser; returns at once.
    virtual void open_address(const std::string& address) = 0;
};

// Prints messages to stderr; file questions are answered with "cancel".
class StderrDialogs : public Dialogs {
public:
    void show_error(const std::string& text) override;
    void show_information(const std::string& text) override;
    void show_warning(const std::string& text) override;
    std::optional<std::string> ask_open_file(const FileDialogRequest& request) override;
    std::optional<std::string> ask_save_file(const FileDialogRequest& request) override;
    void open_address(const std::string& address) override;
};

// The process-wide implementation (a StderrDialogs until one is installed).
Dialogs& dialogs();
// Installs `d` (not owned); nullptr restores the stderr default.
void set_dialogs(Dialogs* d);

}  // namespace zestrano
