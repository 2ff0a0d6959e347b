#pragma once

// Shared base for the main-window tests: a real MainWindow on the offscreen platform,
// pointed at a loopback search service and a temporary program directory.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/result_list/export_command.h"
#include "app/window/main_window.h"
#include "support/fake_engine.h"
#include "support/fake_http_server.h"
#include "support/pump_until.h"
#include "support/result_pages.h"

namespace app_test {

// In a death test's child process: a hang fails the test (exit code 3) instead of
// blocking the suite.
inline void end_child_if_hung() {
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::seconds(30));
        std::_Exit(3);
    }).detach();
}

using test_support::offset_of;
using test_support::result_page;
using test_support::word_of;

using test_support::percent_encoded;

using test_support::pump_until;

template <typename Widget> Widget& control(QWidget& window, const char* name) {
    auto* widget = window.findChild<Widget*>(QString::fromUtf8(name));
    if (!widget)
        throw std::runtime_error(std::string("no control ") + name);
    return *widget;
}

class WindowTest : public testing::Test {
protected:
    ~WindowTest() override {
        // Let every run end by itself before the test's server and files go.
        for (auto& window : windows_)
            EXPECT_TRUE(runs_ended(*window)) << "a run did not end";
    }

    app::AppConfig config() const {
        app::AppConfig config;
        config.run.engine_services = {{"baidu", server.url("")}};
        config.home_url = "http://home.example/";
        config.subscribe_url = "http://subscribe.example/";
        config.run.program_dir = directory.path().toStdString();
        return config;
    }

    app::MainWindow& make_window(app::MainWindowHooks hooks = {}) {
        windows_.push_back(std::make_unique<app::MainWindow>(config(), std::move(hooks)));
        return *windows_.back();
    }

    app::MainWindow& window() {
        if (windows_.empty())
            make_window();
        return *windows_.front();
    }

    // What the service answers for an encoded keyword and page offset (server threads).
    void serve(test_support::FakeEngine::Pages answer) { engine.serve(std::move(answer)); }

    void click(const char* name) { control<QAbstractButton>(window(), name).click(); }

    // Right click in the result list, then the item of that name (UTF-8) in its menu.
    void menu_command(const char* name) {
        QTreeView& view = window().result_view();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), view.viewport()->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(view.viewport(), &event);
        auto* menu = view.findChild<QMenu*>(QStringLiteral("超级列表框1_菜单"));
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions())
            if (action->text() == QString::fromUtf8(name)) {
                menu->hide();
                action->trigger();
                return;
            }
        FAIL() << "no menu item " << name;
    }

    // Exports write on threads of their own: the files are whole once these have ended.
    static bool exports_ended() {
        return pump_until([] { return app::export_seam::running() == 0; });
    }

    static bool runs_ended(app::MainWindow& window) {
        return pump_until([&] { return window.runs().live_runs() == 0; });
    }

    test_support::FakeEngine engine;
    test_support::FakeHttpServer& server = engine.server;
    QTemporaryDir directory;

private:
    std::vector<std::unique_ptr<app::MainWindow>> windows_;
};

} // namespace app_test
