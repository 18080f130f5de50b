#pragma once
// An effect window that shows a local HTML page: the page's web view is made
// at the window's first showing (so the web engine starts only then), opens
// the effect's address and hands every title change back to the effect.
#include <QObject>
#include <QUrl>
#include <functional>
#include <optional>
#include <string>

#include "controls/control.h"

class QWebEngineView;

namespace zestrano {
class Effect;
}

namespace zestrano::ui {

class FormView;

struct WebPage {
    Bounds area;                           // the view's place in the window
    std::function<std::string()> address;  // file path, '?', then the page's statements
    std::function<void(const std::string&)> title_changed;
};

// The page an effect shows, if it shows one.
std::optional<WebPage> web_page_of(Effect& effect);

// "folder/page.htm?statements" as a file URL with that query.
QUrl page_url(const std::string& address);

class WebPageView : public QObject {
    Q_OBJECT
public:
    WebPageView(FormView& window, WebPage page);
    // nullptr until the window's first showing.
    QWebEngineView* view() const { return view_; }

private:
    void first_showing();

    FormView& window_;
    WebPage page_;
    QWebEngineView* view_ = nullptr;
};

}  // namespace zestrano::ui
