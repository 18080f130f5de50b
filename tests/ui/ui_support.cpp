/*
 * Helpers for driving real Qt widgets in tests: a polling wait that keeps the event loop running,
 * choosing a combo entry by clicking its popup, acting on a modal dialog once it appears, and
 * saving widget pictures. choose relies on wait_for. when_modal relies on a timer that fires
 * inside the dialog's own event loop.
 */
#include "ui/ui_support.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include "support/temp_folder.h"

namespace zestrano::test {

// done is checked before the clock, so a condition already true returns at once; otherwise events
// run for up to 20 ms per round.
bool wait_for(const std::function<bool()>& done, int timeout_ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeout_ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(5);
    }
    return true;
}

void choose(QComboBox* combo, int index) {
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    // The popup opens asynchronously, so the click waits until its list is visible.
    wait_for([list] { return list->isVisible(); }, 2000);
    const QModelIndex item = list->model()->index(index, combo->modelColumn(), list->rootIndex());
    list->scrollTo(item);
    const QPoint at = list->visualRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    wait_for([list] { return !list->isVisible(); }, 2000);
}

void when_modal(const char* class_name, std::function<void(QWidget*)> action) {
    // The timer has no parent and deletes itself after the first match; until a matching dialog
    // shows, it keeps polling.
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, class_name, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible() && modal->inherits(class_name)) {
            poll->stop();
            poll->deleteLater();
            action(modal);
        }
    });
    poll->start();
}

std::string screenshot(QWidget* widget, const std::string& name) {
    // Pictures go to a screenshots folder beside the binary folder, created on demand.
    const QString folder = QString::fromStdString(bin_folder()) + "/../screenshots";
    QDir().mkpath(folder);
    const QString path = QDir(folder).absoluteFilePath(QString::fromStdString(name) + ".png");
    widget->grab().save(path);
    return path.toStdString();
}

}  // namespace zestrano::test
