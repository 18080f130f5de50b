/*
 * Shows an effect's local HTML page: web_page_of hands the limiter form a page and gives every
 * other effect none, and WebPageView builds the web view at the window's first shown signal, loads
 * page_url of the effect's address and passes title changes back.
 */
#include "ui/web_page_view.h"

#include <QWebEngineView>

#include "effects/limiter/limiter.h"
#include "ui/form_view.h"

namespace zestrano::ui {

std::optional<WebPage> web_page_of(Effect& effect) {
    // "Distortion (Simple)" takes its main settings from its page.
    if (auto* limiter = dynamic_cast<Tlimiter_form*>(&effect)) {
        // The lambdas hold the raw limiter pointer, so they are only usable while that effect
        // exists.
        return WebPage{Tlimiter_form::kPageArea, [limiter] { return limiter->page_address(); },
                       [limiter](const std::string& title) { limiter->WebBrowser1TitleChange(title); }};
    }
    return std::nullopt;
}

QUrl page_url(const std::string& address) {
    const auto mark = address.find('?');
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(address.substr(0, mark)));
    // "a/p.htm?x=1" becomes file a/p.htm with query "x=1"; without '?' the whole string is the
    // path.
    if (mark != std::string::npos) url.setQuery(QString::fromStdString(address.substr(mark + 1)), QUrl::TolerantMode);
    return url;
}

WebPageView::WebPageView(FormView& window, WebPage page) : QObject(&window), window_(window), page_(std::move(page)) {
    connect(&window_, &FormView::shown, this, [this] {
        // The null check makes later showings keep the same view.
        if (!view_) first_showing();
    });
}

void WebPageView::first_showing() {
    view_ = new QWebEngineView(&window_);
    view_->setObjectName("WebBrowser1");
    view_->setGeometry(page_.area.left, page_.area.top, page_.area.width, page_.area.height);
    view_->setContextMenuPolicy(Qt::NoContextMenu);
    connect(view_, &QWebEngineView::titleChanged, this, [this](const QString& title) {
        // Titles are forwarded only while the window still has its form.
        if (window_.form() && page_.title_changed) page_.title_changed(title.toStdString());
    });
    // With no address function an empty path is loaded.
    view_->setUrl(page_url(page_.address ? page_.address() : std::string()));
    view_->show();
}

}  // namespace zestrano::ui
