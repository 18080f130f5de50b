/*
 * Tests pages shown through WebPageView. The view creates its QWebEngineView only at the first
 * showing and loads an address that carries slider statements. It reports slider moves to the form
 * as page titles. ask_page runs a script in the page and waits for its asynchronous answer, and
 * point_on_slider turns a slider's bounding box into a click point. The second test opens the
 * distortion page in the limiter editor of the main window. There a "porog =N" title sets the
 * threshold to N times the square root of N, rounded to the nearest whole number.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <cmath>
#include <filesystem>
#include <memory>

#include "app/main_window.h"
#include "common/program_folder.h"
#include "effects/limiter/limiter.h"
#include "support/recording_dialogs.h"
#include "support/temp_folder.h"
#include "ui/form_view.h"
#include "ui/main_window_view.h"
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
    // The callback arrives through the event loop, so wait_for must keep it running; on timeout
    // the answer stays an invalid QVariant.
    QVariant answer;
    bool done = false;
    view->page()->runJavaScript(script, [&](const QVariant& v) {
        answer = v;
        done = true;
    });
    test::wait_for([&] { return done; }, 5000);
    return answer;
}

// Where a user clicks to put a page slider `fraction` of the way along.
QPoint point_on_slider(QWebEngineView* view, const char* id, double fraction) {
    // The script returns left, top, width and height as one comma-joined string.
    const QVariant box =
        ask_page(view, QString("(function () { var r = document.getElementById('%1')"
                               ".getBoundingClientRect(); return [r.left, r.top, r.width, r.height].join(); })()")
                           .arg(id));
    const QStringList r = box.toString().split(',');
    // Without four numbers, such as when the element is missing, the click point falls back to
    // (0,0).
    if (r.size() != 4) return {};
    // With left 10, width 200 and fraction 0.75 the point is x = 160, at the slider's vertical
    // middle.
    return QPoint(static_cast<int>(r[0].toDouble() + fraction * r[2].toDouble()),
                  static_cast<int>(r[1].toDouble() + r[3].toDouble() / 2));
}

}  // namespace

TEST(WebPage, AddressStatementsSetTheSlidersAndAMoveIsReportedAsATitle) {
    PageWindow form;
    ui::FormView window(form);
    const std::string page = test::bin_folder() + "/html/limiter1.htm";
    auto* view =
        new ui::WebPageView(window, {{0, 0, 350, 350},
                                     [&] {
                                         // The last statement would mark the body if it ran, which
                                         // tests that statements are only parsed.
                                         return page +
                                                "?elm12.setPos(0,37,1);elm32.setPos(0,50,1);elm33.setPos(0,0,1);"
                                                "elm34.setPos(0,100,1);elm35.setPos(0,250,1);document.body.id='ran';";
                                     },
                                     [&](const std::string& title) { form.titles.push_back(title); }});
    EXPECT_EQ(view->view(), nullptr);  // no web engine before the first showing

    form.Show();
    ASSERT_NE(view->view(), nullptr);
    bool loaded = false;
    // Connected before waiting, so a load that finishes during the wait is not missed.
    QObject::connect(view->view(), &QWebEngineView::loadFinished, [&](bool ok) { loaded = ok; });
    ASSERT_TRUE(test::wait_for([&] { return loaded; }, 20000));

    const QVariant positions = ask_page(
        view->view(),
        "['s12','s32','s33','s34','s35'].map(function (id) { return document.getElementById(id).value; }).join()");
    EXPECT_EQ(positions.toString(), "37,50,0,100,100");                    // 250 is held at the end
    EXPECT_EQ(ask_page(view->view(), "document.body.id").toString(), "");  // statements are parsed, never run

    // A user's click three quarters along the first slider.
    const QPoint at = point_on_slider(view->view(), "s12", 0.75);
    // The click is sent to the view's focus proxy, which the test requires to exist.
    QWidget* surface = view->view()->focusProxy();
    ASSERT_NE(surface, nullptr);
    QTest::mouseClick(surface, Qt::LeftButton, {}, at);

    // A slider move shows up as a page title, which the title callback collects.
    ASSERT_TRUE(test::wait_for([&] { return !form.titles.empty() && form.titles.back().starts_with("porog ="); }));
    // Skips the seven characters of "porog =", so "porog =75" gives 75.
    const int n = std::stoi(form.titles.back().substr(7));
    // The click lands on a pixel, so the position may differ by a few steps from 75.
    EXPECT_NEAR(n, 75, 3);
    QTest::qWait(800);  // a page paints late
    test::screenshot(&window, "web_page");
}

TEST(WebPage, TheDistortionPageSetsTheThresholdOfItsEffect) {
    test::TempFolder home;
    set_program_folder(home.path());
    // The main window looks for its pages under the program folder, so the html folder is copied
    // into a temporary one.
    std::filesystem::copy(test::bin_folder() + "/html", home.file("html"), std::filesystem::copy_options::recursive);
    test::RecordingDialogs dialogs;
    TForm1 form;
    ui::MainWindowView window(form);
    form.Show();
    // Row kRowDistortionSimple puts a limiter instance into slot 2.
    form.chain().slot(2).spSkinComboBox.set_item_index(kRowDistortionSimple);
    auto* limiter = dynamic_cast<Tlimiter_form*>(form.chain().instance(2));
    ASSERT_NE(limiter, nullptr);
    limiter->WebBrowser1TitleChange("porog =37");  // a position the page must show at its first showing
    EXPECT_FLOAT_EQ(limiter->threshold, 225.0f);   // 37 * sqrt(37) = 225.06
    ui::FormView* editor = window.editors().window_of(limiter);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->findChild<QWebEngineView*>(), nullptr);  // no web engine before the first showing

    // The button shows slot 2's editor, and that first showing creates the web view named
    // WebBrowser1.
    QTest::mouseClick(window.findChild<QPushButton*>("spSkinButton2"), Qt::LeftButton);
    auto* page = editor->findChild<QWebEngineView*>("WebBrowser1");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->geometry(), QRect(0, 0, 327, 302));
    bool loaded = false;
    QObject::connect(page, &QWebEngineView::loadFinished, [&](bool ok) { loaded = ok; });
    ASSERT_TRUE(test::wait_for([&] { return loaded; }, 20000));
    // The position set before the page existed shows once it loads.
    EXPECT_EQ(ask_page(page, "document.getElementById('s12').value").toString(), "37");

    const QPoint at = point_on_slider(page, "s12", 0.9);
    QTest::mouseClick(page->focusProxy(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(test::wait_for([&] { return limiter->page_positions[Tlimiter_form::kPorog] != 37; }));
    const int n = limiter->page_positions[Tlimiter_form::kPorog];
    EXPECT_NEAR(n, 90, 4);
    // For n = 90, 90 times 9.487 is 853.8, which rounds to 854.
    EXPECT_FLOAT_EQ(limiter->threshold, std::nearbyint(n * std::sqrt(static_cast<double>(n))));
}
