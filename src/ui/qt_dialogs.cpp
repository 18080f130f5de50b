#include "ui/qt_dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

#include "ui/look.h"

namespace zestrano::ui {

namespace {

QString box_title() { return QApplication::applicationName(); }

std::optional<std::string> ask_file(const FileDialogRequest& request, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(QApplication::activeWindow(), qstr(request.title), qstr(request.folder));
    // Qt's own dialog behaves the same on every desktop and can be driven in tests.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilters(qt_name_filters(request.filter));
    // Added to a typed name without an extension before the overwrite question.
    if (!request.default_extension.empty()) dialog.setDefaultSuffix(qstr(request.default_extension));
    if (!request.file_name.empty()) dialog.selectFile(qstr(request.file_name));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}

}  // namespace

QStringList qt_name_filters(const std::string& filter) {
    const QStringList parts = qstr(filter).split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
    return filters;
}

void QtDialogs::show_error(const std::string& text) {
    // Error boxes keep the plain look: without a parent they take no window's skin.
    QMessageBox::critical(nullptr, box_title(), qstr(text));
}

void QtDialogs::show_information(const std::string& text) {
    QMessageBox::information(QApplication::activeWindow(), box_title(), qstr(text));
}

void QtDialogs::show_warning(const std::string& text) {
    QMessageBox::warning(QApplication::activeWindow(), box_title(), qstr(text));
}

std::optional<std::string> QtDialogs::ask_open_file(const FileDialogRequest& request) {
    return ask_file(request, QFileDialog::AcceptOpen);
}

std::optional<std::string> QtDialogs::ask_save_file(const FileDialogRequest& request) {
    return ask_file(request, QFileDialog::AcceptSave);
}

void QtDialogs::open_address(const std::string& address) {
    QDesktopServices::openUrl(QUrl::fromUserInput(qstr(address)));
}

}  // namespace zestrano::ui
