#pragma once
// Messages, file dialogs and web addresses answered with Qt boxes and dialogs.
#include <QStringList>

#include "common/dialogs.h"

namespace zestrano::ui {

class QtDialogs : public Dialogs {
public:
    void show_error(const std::string& text) override;
    void show_information(const std::string& text) override;
    void show_warning(const std::string& text) override;
    std::optional<std::string> ask_open_file(const FileDialogRequest& request) override;
    std::optional<std::string> ask_save_file(const FileDialogRequest& request) override;
    void open_address(const std::string& address) override;
};

// "Presets|*.pre" (name, '|', patterns separated by ';', pairs joined by '|')
// as Qt name filters: "Presets (*.pre)".
QStringList qt_name_filters(const std::string& filter);

}  // namespace zestrano::ui
