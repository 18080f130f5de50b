#pragma once
// One editor window per effect instance: made hidden when the chain editor
// creates the instance, shown by its Tune button, destroyed with the instance.
// Every window is built from the effect's own description, so an effect needs
// no window code of its own.
#include <QObject>
#include <QPointer>
#include <map>

namespace zestrano {
class ChainEditor;
class Effect;
class Form;
}  // namespace zestrano

namespace zestrano::ui {

class FormView;

class EditorWindows : public QObject {
    Q_OBJECT
public:
    explicit EditorWindows(ChainEditor& chain, QObject* parent = nullptr);
    ~EditorWindows() override;

    // The window of an effect object, or nullptr.
    FormView* window_of(const Form* form) const;

private:
    void create_for(Effect& effect);

    ChainEditor& chain_;
    std::map<const Form*, QPointer<FormView>> windows_;
};

}  // namespace zestrano::ui
