/*
 * Each file question is logged, then answered from the front of its own answer queue, so a test
 * lines up the answers for successive dialogs in order.
 */
#include "support/recording_dialogs.h"

namespace zestrano::test {

std::optional<std::string> RecordingDialogs::ask_open_file(const FileDialogRequest& request) {
    open_requests.push_back(request);
    // A used-up queue answers nullopt, which callers read as a cancelled dialog.
    if (open_answers.empty()) return std::nullopt;
    auto answer = open_answers.front();
    open_answers.pop_front();
    return answer;
}

std::optional<std::string> RecordingDialogs::ask_save_file(const FileDialogRequest& request) {
    save_requests.push_back(request);
    if (save_answers.empty()) return std::nullopt;
    auto answer = save_answers.front();
    save_answers.pop_front();
    return answer;
}

}  // namespace zestrano::test
