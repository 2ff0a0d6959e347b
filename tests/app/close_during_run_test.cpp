// Closing the window while a run has a page request in flight: the run is not waited
// for, so the process ends by itself at once, in an orderly way, with the journal of
// unsaved rows written. Under the sanitizers the process ends without a report.

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <string>

#include "app/result_list/unsaved_rows.h"
#include "app/startup/application.h"
#include "app/window/box_text.h"
#include "app/window/main_window.h"
#include "app/window/message_box.h"
#include "close_during_run.h"
#include "platform/file_io.h"
#include "support/fake_http_server.h"
#include "support/result_pages.h"

namespace app_test {

int close_during_run_child(const std::string& program_dir) {
    // Declared first: the service outlives the window, so the request in flight ends
    // because the run is ended, not because the service went away.
    test_support::FakeHttpServer server([](const test_support::RecordedRequest& request) {
        if (test_support::offset_of(request) == 0)
            return test_support::Reply::text(test_support::result_page({"kept.example"}), "text/html; charset=utf-8");
        return test_support::Reply::never_answer();
    });
    app::AppConfig config;
    config.run.engine_services = {{"baidu", server.url("")}};
    config.run.program_dir = program_dir;
    config.run.settings.row_pause = harvest::Millis(0);
    app::MainWindow window(config);
    app::UnsavedRows unsaved_rows(window.results(), program_dir);
    app::set_box_text(window.long_tail_box(), "k1\r\nk2");
    window.pages_box().setText(QStringLiteral("3"));
    window.search_button().click();

    // Once the first page's row is listed and the second page's request is under way: the
    // question about the listed row is answered No, and the window closes. The row reaches
    // the list through the event loop, so on a loaded machine the second request can be
    // on the wire before it: closing then would ask nothing and leave no journal.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &window, [&] {
        if (server.request_count() < 2 || window.results().rowCount() < 1)
            return;
        watch.stop();
        app::message_box_seam::set_next_answer(app::MessageAnswer::no);
        std::cout << "closing" << std::endl;
        window.close();
    });
    watch.start(10);
    return app::run_until_closed(window, [&unsaved_rows] { unsaved_rows.finish(); });
}

} // namespace app_test

namespace {

TEST(CloseDuringRun, TheProcessEndsByItselfAtOnceWithTheJournalWritten) {
    QTemporaryDir folder;
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromUtf8(app_test::CLOSE_DURING_RUN_CHILD), folder.path()});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray said;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!said.contains("closing") && std::chrono::steady_clock::now() < give_up) {
        child.waitForReadyRead(100);
        said += child.readAllStandardOutput();
    }
    ASSERT_TRUE(said.contains("closing")) << child.readAllStandardError().toStdString();
    const auto closed = std::chrono::steady_clock::now();
    const bool ended = child.waitForFinished(30000);
    const auto took = std::chrono::steady_clock::now() - closed;
    if (!ended)
        child.kill();
    ASSERT_TRUE(ended) << "the process did not end";
    EXPECT_LT(took, std::chrono::seconds(2));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    // The row was discarded: the journal on the disk holds nothing.
    EXPECT_EQ(platform::read_file(app::journal_path(folder.path().toStdString())).value_or("missing"), "");
}

} // namespace
