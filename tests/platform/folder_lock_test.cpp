#include "platform/folder_lock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include <cstdlib>
#include <string>

#include "support/process_id.h"

namespace {

using Outcome = platform::FolderLock::Outcome;

TEST(FolderLock, OneHolderAtATimeAndAnEndedHoldersLockIsTakenOver) {
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("lock")).toStdString();
    Outcome outcome{};
    auto first = platform::FolderLock::take(path, outcome);
    ASSERT_TRUE(first);
    EXPECT_EQ(outcome, Outcome::taken);
    EXPECT_FALSE(platform::FolderLock::take(path, outcome));
    EXPECT_EQ(outcome, Outcome::held_by_another);
    first.reset();
    EXPECT_TRUE(platform::FolderLock::take(path, outcome));

    // A lock file left by a process that ended without letting go of it. Where the child
    // runs this test afresh (Windows), it finds the folder through the environment.
    if (!qEnvironmentVariableIsSet("SITEHARVEST_LOCK_TEST_DIR"))
        qputenv("SITEHARVEST_LOCK_TEST_DIR", dir.path().toUtf8());
    const std::string left =
        QDir(qEnvironmentVariable("SITEHARVEST_LOCK_TEST_DIR")).filePath(QStringLiteral("left")).toStdString();
    ASSERT_EXIT(
        {
            Outcome in_child{};
            (void)platform::FolderLock::take(left, in_child).release();
            std::_Exit(in_child == Outcome::taken ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    qunsetenv("SITEHARVEST_LOCK_TEST_DIR");
    ASSERT_TRUE(QFile::exists(QString::fromStdString(left)));
    EXPECT_TRUE(platform::FolderLock::take(left, outcome));
    EXPECT_EQ(outcome, Outcome::taken);

    // Not a second process: a folder where no lock file can be made.
    QFile(dir.filePath(QStringLiteral("file"))).open(QIODevice::WriteOnly);
    EXPECT_FALSE(platform::FolderLock::take(dir.filePath(QStringLiteral("file/lock")).toStdString(), outcome));
    EXPECT_EQ(outcome, Outcome::failed);
}

// A holder killed by force leaves its file behind, naming its process id; Wine (and
// Windows, later) hands that id to the next process. Only the system's own lock counts.
TEST(FolderLock, ALeftFileNamingThisVeryProcessIsNoLock) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lock"));
    QFile left(path);
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write(QByteArray::number(test_support::process_id()) + "\n" + QCoreApplication::applicationName().toUtf8() +
               "\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    left.close();
    Outcome outcome{};
    EXPECT_TRUE(platform::FolderLock::take(path.toStdString(), outcome));
    EXPECT_EQ(outcome, Outcome::taken);
}

} // namespace
