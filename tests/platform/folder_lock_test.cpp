#include "platform/folder_lock.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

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

    // A lock file left by a process that ended without letting go of it.
    const std::string left = dir.filePath(QStringLiteral("left")).toStdString();
    const pid_t child = fork();
    if (child == 0) {
        Outcome in_child{};
        (void)platform::FolderLock::take(left, in_child).release();
        _exit(in_child == Outcome::taken ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFile::exists(QString::fromStdString(left)));
    EXPECT_TRUE(platform::FolderLock::take(left, outcome));
    EXPECT_EQ(outcome, Outcome::taken);

    // Not a second process: a folder where no lock file can be made.
    QFile(dir.filePath(QStringLiteral("file"))).open(QIODevice::WriteOnly);
    EXPECT_FALSE(platform::FolderLock::take(dir.filePath(QStringLiteral("file/lock")).toStdString(), outcome));
    EXPECT_EQ(outcome, Outcome::failed);
}

} // namespace
