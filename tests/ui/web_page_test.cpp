#include <gtest/gtest.h>

#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <memory>

#include "support/temp_folder.h"
#include "ui/form_view.h"
#include "ui/ui_support.h"
#include "ui/web_page_view.h"

using namespace zestrano;

namespace {

// A window that shows the distortion page and records the titles it reports.
struct PageWindow : Form {
    PageWindow() : Form("TPageWindow", " Distortion ", 327, 302) {}
    std::vector<std::string> titles;
};

// Reads a value from the page (the page's own state, not the address).
QVariant ask_page(QWebEngineView* view, const QString& script) {
    QVariant answer;
    bool done = false;
    view->page()->runJavaScript(script, [&](const QVariant& v) {
        answer = v;
        done = true;
    });
    test::wait_for([&] { return done; }, 5000);
    return answer;
}

}  // namespace

TEST(WebPage, AddressStatementsSetTheSlidersAndAMoveIsReportedAsATitle) {
    PageWindow form;
    ui::FormView window(form);
    const std::string page = test::bin_folder() + "/html/limiter1.htm";
    auto* view = new ui::WebPageView(
        window, {{0, 0, 350, 350},
                 [&] {
                     return page + "?elm12.setPos(0,37,1);elm32.setPos(0,50,1);elm33.setPos(0,0,1);"
                                   "elm34.setPos(0,100,1);elm35.setPos(0,250,1);document.body.id='ran';";
                 },
                 [&](const std::string& title) { form.titles.push_back(title); }});
    EXPECT_EQ(view->view(), nullptr);  // no web engine before the first showing

    form.Show();
    ASSERT_NE(view->view(), nullptr);
    bool loaded = false;
    QObject::connect(view->view(), &QWebEngineView::loadFinished, [&](bool ok) { loaded = ok; });
    ASSERT_TRUE(test::wait_for([&] { return loaded; }, 20000));

    const QVariant positions = ask_page(
        view->view(), "['s12','s32','s33','s34','s35'].map(function (id) { return document.getElementById(id).value; }).join()");
    EXPECT_EQ(positions.toString(), "37,50,0,100,100");  // 250 is held at the end
    EXPECT_EQ(ask_page(view->view(), "document.body.id").toString(), "");  // statements are parsed, never run

    // A user's click three quarters along the first slider.
    const QVariant box = ask_page(view->view(),
                                  "(function () { var r = document.getElementById('s12').getBoundingClientRect();"
                                  " return [r.left, r.top, r.width, r.height].join(); })()");
    const QStringList r = box.toString().split(',');
    ASSERT_EQ(r.size(), 4);
    const QPoint at(static_cast<int>(r[0].toDouble() + 0.75 * r[2].toDouble()),
                    static_cast<int>(r[1].toDouble() + r[3].toDouble() / 2));
    QWidget* surface = view->view()->focusProxy();
    ASSERT_NE(surface, nullptr);
    QTest::mouseClick(surface, Qt::LeftButton, {}, at);

    ASSERT_TRUE(test::wait_for([&] { return !form.titles.empty() && form.titles.back().starts_with("porog ="); }));
    const int n = std::stoi(form.titles.back().substr(7));
    EXPECT_NEAR(n, 75, 3);
    QTest::qWait(800);  // a page paints late
    test::screenshot(&window, "web_page");
}
