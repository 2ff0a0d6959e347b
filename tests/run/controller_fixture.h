#pragma once

// Shared base for the run controller's tests: a controller over a plain list of rows,
// pointed at a loopback search service and a temporary program folder, with what it
// showed recorded. The test's own thread is the UI thread.

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "run/result_rows.h"
#include "run/run_controller.h"
#include "support/fake_engine.h"
#include "support/fake_http_server.h"
#include "support/pump_until.h"
#include "support/result_pages.h"

namespace run_test {

using test_support::offset_of;
using test_support::result_page;
using test_support::word_of;

// The result list: rows in a vector, numbered by the controller.
class Rows : public run::ResultRows {
public:
    int row_count() const override { return static_cast<int>(rows.size()); }
    int append_row(results::ResultRow row) override {
        rows.push_back(std::move(row));
        return row_count() - 1;
    }
    void clear() override { rows.clear(); }

    std::vector<results::ResultRow> rows;
};

using test_support::percent_encoded;

using test_support::pump_until;

class ControllerTest : public testing::Test {
protected:
    ~ControllerTest() override {
        // Every run ends by itself before the test's server and folder go.
        for (const auto& made : made_)
            EXPECT_TRUE(pump_until([&] { return made->controller->live_runs() == 0; })) << "a run did not end";
    }

    // A controller of its own, with every wait of its runs shortened to nothing.
    run::RunController& make(harvest::RunSettings settings = {harvest::Millis(0), harvest::Millis(0)}) {
        auto made = std::make_unique<Made>();
        made->controller = std::make_unique<run::RunController>(
            harvest::RunContext{directory.path().toStdString(), settings, {{"baidu", server.url("")}}}, made->rows);
        run::RunController& controller = *made->controller;
        QObject::connect(&controller, &run::RunController::progress_maximum_changed,
                         [this](int maximum) { maxima.push_back(maximum); });
        made_.push_back(std::move(made));
        return controller;
    }
    run::RunController& controller() {
        if (made_.empty())
            make();
        return *made_.front()->controller;
    }
    Rows& rows() { return made_.front()->rows; }
    std::vector<results::ResultRow>& listed() { return rows().rows; }

    void search(run::RunController& controller, const std::string& long_tail, const char* pages,
                const char* threads = "") {
        controller.set_pages_text(pages);
        controller.search({long_tail, threads});
    }
    bool runs_ended(run::RunController& controller, std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        return pump_until([&] { return controller.live_runs() == 0; }, timeout);
    }

    // What the service answers for an encoded keyword and page offset (server threads).
    void serve(test_support::FakeEngine::Pages answer) { engine.serve(std::move(answer)); }

    std::vector<std::pair<std::string, int>> requests() const {
        std::vector<std::pair<std::string, int>> out;
        for (const auto& request : server.requests())
            out.emplace_back(word_of(request), offset_of(request));
        return out;
    }

    // Declared first so that it outlives every controller and its runs.
    test_support::FakeEngine engine;
    test_support::FakeHttpServer& server = engine.server;
    QTemporaryDir directory;
    std::vector<int> maxima; // 进度条1's maximum, each time it was set

private:
    struct Made {
        Rows rows;
        std::unique_ptr<run::RunController> controller;
    };
    std::vector<std::unique_ptr<Made>> made_;
};

} // namespace run_test
