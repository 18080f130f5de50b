#pragma once
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "common/dialogs.h"

namespace zestrano::test {

// Records every message and answers file questions from a queue.
class RecordingDialogs : public Dialogs {
public:
    RecordingDialogs() { set_dialogs(this); }
    ~RecordingDialogs() override { set_dialogs(nullptr); }

    void show_error(const std::string& text) override { errors.push_back(text); }
    void show_information(const std::string& text) override { informations.push_back(text); }
    void show_warning(const std::string& text) override { warnings.push_back(text); }
    std::optional<std::string> ask_open_file(const FileDialogRequest& request) override;
    std::optional<std::string> ask_save_file(const FileDialogRequest& request) override;
    void open_address(const std::string& address) override { addresses.push_back(address); }

    std::vector<std::string> errors, informations, warnings, addresses;
    std::vector<FileDialogRequest> open_requests, save_requests;
    // Answers for the next questions; an empty queue or nullopt means "cancel".
    std::deque<std::optional<std::string>> open_answers, save_answers;
};

}  // namespace zestrano::test
