// A program may return from main while requests it gave up on still wind down: the
// fetch threads end before anything they use is torn down. Run many times, as an exit
// race shows itself only now and then (and under the sanitizers as a report).

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support/child_process.h"
#include "support/fake_http_server.h"

namespace {

constexpr int RUNS = 50;

TEST(FetchExit, AProgramEndsCleanlyWhileRequestsItGaveUpOnWindDown) {
    if (!test_support::ChildProcess::available())
        GTEST_SKIP() << "no child processes on this system";
    test_support::FakeHttpServer silent(
        [](const test_support::RecordedRequest&) { return test_support::Reply::never_answer(); });
    QTemporaryDir folder;
    const std::string output = QDir(folder.path()).filePath(QStringLiteral("out.txt")).toStdString();
    for (int run = 0; run < RUNS; ++run) {
        test_support::ChildProcess probe(SITEHARVEST_FETCH_EXIT_PROBE, {silent.url("/")}, output);
        const std::optional<int> code = probe.wait(30);
        std::ifstream said(output, std::ios::binary);
        ASSERT_EQ(code, 0) << "run " << run << ": "
                           << std::string(std::istreambuf_iterator<char>(said), std::istreambuf_iterator<char>());
    }
}

} // namespace
