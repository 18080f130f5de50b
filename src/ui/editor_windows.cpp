/*
 * Keeps one FormView per effect, keyed by the effect's Form address. Entries are QPointers, so a
 * window deleted elsewhere reads as null. Windows are created from the chain editor's creation
 * callback and, at construction, for instances already in slots 1 to kSlots.
 */
#include "ui/editor_windows.h"

#include "app/chain_editor.h"
#include "ui/form_view.h"
#include "ui/web_page_view.h"

namespace zestrano::ui {

EditorWindows::EditorWindows(ChainEditor& chain, QObject* parent) : QObject(parent), chain_(chain) {
    chain_.on_instance_created = [this](int, Effect* effect) {
        if (effect) create_for(*effect);
    };
    // Instances made before this object existed get their windows too.
    for (int n = 1; n <= ChainEditor::kSlots; ++n)
        if (Effect* effect = chain_.instance(n)) create_for(*effect);
}

EditorWindows::~EditorWindows() {
    chain_.on_instance_created = nullptr;
    // The map is moved out first. The destroyed handlers fire during each delete and look up
    // windows_, and they then find it empty.
    auto windows = std::move(windows_);
    windows_.clear();
    for (auto& [form, window] : windows) delete window.data();
}

FormView* EditorWindows::window_of(const Form* form) const {
    const auto it = windows_.find(form);
    return it == windows_.end() ? nullptr : it->second.data();
}

void EditorWindows::create_for(Effect& effect) {
    if (window_of(&effect)) return;
    auto* window = new FormView(effect);
    window->set_delete_with_form(true);
    if (auto page = web_page_of(effect)) new WebPageView(*window, std::move(*page));
    const Form* key = &effect;
    windows_[key] = window;
    // Erases only when the entry still holds this window, or holds null. A newer window stored
    // under the same Form address is therefore never removed.
    connect(window, &QObject::destroyed, this, [this, key, window] {
        const auto it = windows_.find(key);
        if (it != windows_.end() && (it->second.isNull() || it->second.data() == window)) windows_.erase(it);
    });
}

}  // namespace zestrano::ui
