#pragma once
// The main window on screen: the TForm1 model's controls as widgets, plus
// what only a real window has: right-clicks on the Tune buttons, the mouse
// pointer following a moved slot, the mouse over the latency limit, function
// keys from any focused control, START and STOP finishing as soon as their
// devices are done, the editor windows of the slots' effects, the skin (this
// window follows every change; an editor window takes the current skin at its
// first showing and keeps it), the help menu and the banner.
// The model must outlive the view.
#include "ui/editor_windows.h"
#include "ui/form_view.h"

class QLabel;

namespace zestrano {
class TForm1;
struct Skin;
}  // namespace zestrano

namespace zestrano::ui {

class MainWindowView : public FormView {
    Q_OBJECT
public:
    explicit MainWindowView(TForm1& form);
    ~MainWindowView() override;

    TForm1& model() { return model_; }
    EditorWindows& editors() { return editors_; }

signals:
    // The user closed the window (after the form's close steps): the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class FunctionKeys;
    void skin_loaded(const Skin& skin);

    TForm1& model_;
    EditorWindows editors_;
    FunctionKeys* function_keys_;
    QWidget* latency_limit_ = nullptr;  // the latency limit's track bar
    QWidget* help_menu_ = nullptr;      // spSkinPopupMenu1
    QLabel* banner_ = nullptr;          // Image1
};

}  // namespace zestrano::ui
