#pragma once
// The main window's help menu (spSkinPopupMenu1): the web links in two
// columns, each entry with a small icon, the second column starting at the
// entry that asks for it. Choosing an entry closes the menu and passes the
// entry's number (1..12) on.
#include <QIcon>
#include <QMenu>
#include <functional>
#include <string>

namespace zestrano::ui {

class HelpMenu : public QMenu {
    Q_OBJECT
public:
    explicit HelpMenu(std::function<void(int entry)> chosen, QWidget* parent = nullptr);
};

// A 16 x 16 icon drawn for a picture name of the web link table ("help",
// "star", ...); an unknown name gets a plain dot.
QIcon menu_icon(const std::string& name);

}  // namespace zestrano::ui
