#include "platform/program_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/file_io.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* app_id = "com.example.test";

class ProgramFolderChoice : public testing::Test {
protected:
    ProgramFolderChoice() {
        root_ = fs::temp_directory_path() / ("siteharvest-folder-" + std::to_string(::getpid()));
        // A Chinese folder name: the chosen path must come back as GBK.
        exe_dir_ = root_ / fs::path(u8"程序") / "bin";
        fs::create_directories(exe_dir_);
        data_dir_ = root_ / "home" / ".local" / "share" / "siteharvest";
    }
    ~ProgramFolderChoice() override { fs::remove_all(root_); }

    platform::ProgramFolder choose(bool exe_dir_writable) const {
        const std::string exe = exe_dir_.string();
        // Root may write anywhere, so the writability of the executable's folder is the test's to say.
        return platform::choose_program_folder(exe, data_dir_.string(), app_id, [&](const std::string& dir) {
            return dir == exe ? exe_dir_writable : platform::directory_writable(dir);
        });
    }

    fs::path root_;
    fs::path exe_dir_;
    fs::path data_dir_;
};

TEST_F(ProgramFolderChoice, WritablePortableCopyKeepsItsFilesBesideItself) {
    const platform::ProgramFolder folder = choose(true);
    EXPECT_EQ(folder.path, platform::from_native_path(exe_dir_.string()));
    EXPECT_NE(folder.path, exe_dir_.string()); // GBK, not the UTF-8 name
    EXPECT_FALSE(folder.is_data_folder);
    EXPECT_TRUE(folder.usable);
    EXPECT_FALSE(fs::exists(data_dir_)) << "the data folder is made only when it is used";
}

TEST_F(ProgramFolderChoice, ReadOnlyOrInstalledCopyUsesTheDataFolderAndCreatesIt) {
    struct Case {
        const char* what;
        bool writable;
        bool installed;
    };
    for (const Case c : {Case{"read-only folder", false, false}, Case{"installed copy, writable bin", true, true},
                         Case{"installed copy, read-only bin", false, true}}) {
        SCOPED_TRACE(c.what);
        fs::remove_all(data_dir_);
        const fs::path entry = exe_dir_ / ".." / "share" / "applications" / (std::string(app_id) + ".desktop");
        fs::remove(entry);
        if (c.installed) {
            fs::create_directories(entry.parent_path());
            std::ofstream(entry) << "[Desktop Entry]\n";
        }
        const platform::ProgramFolder folder = choose(c.writable);
        EXPECT_EQ(folder.path, platform::from_native_path(data_dir_.string()));
        EXPECT_TRUE(folder.is_data_folder);
        EXPECT_TRUE(folder.usable);
        EXPECT_TRUE(fs::is_directory(data_dir_));
        // The tool's files can then be written there.
        EXPECT_TRUE(platform::write_new_file(folder.path + "/x.txt", "x"));
    }
}

TEST_F(ProgramFolderChoice, DataFolderThatCannotBeCreatedIsReportedNotUsable) {
    // A regular file where a parent folder should be: creation fails even for root.
    std::ofstream(root_ / "home") << "not a folder";
    const platform::ProgramFolder folder = choose(false);
    EXPECT_EQ(folder.path, platform::from_native_path(data_dir_.string()));
    EXPECT_TRUE(folder.is_data_folder);
    EXPECT_FALSE(folder.usable);
}

TEST_F(ProgramFolderChoice, WritabilityCheckOnRealFolders) {
    EXPECT_TRUE(platform::directory_writable(exe_dir_.string()));
    EXPECT_FALSE(platform::directory_writable((root_ / "missing").string()));
    std::ofstream(root_ / "file") << "x";
    EXPECT_FALSE(platform::directory_writable((root_ / "file").string()));
}

TEST_F(ProgramFolderChoice, WritabilityCheckOnAReadOnlyFolder) {
    if (::geteuid() != 0) {
        fs::permissions(exe_dir_, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(platform::directory_writable(exe_dir_.string()));
        fs::permissions(exe_dir_, fs::perms::owner_all);
        return;
    }
    // Root may write anywhere: the check is made by a child that has become "nobody",
    // on a folder only root may write and on one anybody may.
    const fs::path shared = root_ / "anybody";
    fs::create_directories(shared);
    fs::permissions(root_, fs::perms::all & ~fs::perms::group_write & ~fs::perms::others_write);
    fs::permissions(exe_dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(shared, fs::perms::all);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool as_nobody = ::setgid(65534) == 0 && ::setuid(65534) == 0;
        const bool right = as_nobody && !platform::directory_writable(exe_dir_.string()) &&
                           platform::directory_writable(shared.string());
        std::_Exit(right ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "as nobody: a folder only root may write must read as read-only, one anybody may as writable";
}

} // namespace
