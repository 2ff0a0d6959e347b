/*
 * Tests how choose_program_folder picks where the tool keeps its files: the executable's own
 * folder when it is writable and no desktop entry under ../share/applications marks an installed
 * copy, otherwise the data folder, which is then created and reported not usable when creation
 * fails. Paths are built under a per-process temporary root with a Chinese folder name, passed in
 * as UTF-8 and expected back through from_native_path. The fixture decides only the executable
 * folder's writability; directory_writable itself is also checked on real folders.
 */
#include "platform/program_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/file_io.h"
#include "support/process_id.h"
#include "support/read_only_folder.h"

namespace {

namespace fs = std::filesystem;

// Names the desktop entry, app_id plus .desktop, whose presence marks the copy as installed.
constexpr const char* app_id = "com.example.test";

// The UTF-8 name the platform layer takes, also where the system's narrow names are not UTF-8.
std::string native(const fs::path& path) {
    const std::u8string name = path.u8string();
    // u8string yields UTF-8 whatever the system's narrow encoding; its char8_t units are copied
    // one by one into a std::string.
    return {name.begin(), name.end()};
}

class ProgramFolderChoice : public testing::Test {
protected:
    ProgramFolderChoice() {
        root_ = fs::temp_directory_path() / ("siteharvest-folder-" + std::to_string(test_support::process_id()));
        // A Chinese folder name: the chosen path must come back as GBK.
        exe_dir_ = root_ / fs::path(u8"程序") / "bin";
        // Only the executable's folder is made; the data folder is left absent so each test can
        // see whether the choice creates it.
        fs::create_directories(exe_dir_);
        data_dir_ = root_ / "home" / ".local" / "share" / "siteharvest";
    }
    ~ProgramFolderChoice() override { fs::remove_all(root_); }

    platform::ProgramFolder choose(bool exe_dir_writable) const {
        const std::string exe = native(exe_dir_);
        // Root may write anywhere, so the writability of the executable's folder is the test's to say.
        return platform::choose_program_folder(exe, native(data_dir_), app_id, [&](const std::string& dir) {
            // Every other folder, the data folder included, gets a real check.
            return dir == exe ? exe_dir_writable : platform::directory_writable(dir);
        });
    }

    fs::path root_;
    fs::path exe_dir_;
    fs::path data_dir_;
};

TEST_F(ProgramFolderChoice, WritablePortableCopyKeepsItsFilesBesideItself) {
    const platform::ProgramFolder folder = choose(true);
    EXPECT_EQ(folder.path, platform::from_native_path(native(exe_dir_)));
    // The Chinese component makes the GBK form differ from the UTF-8 one, so an unconverted path
    // would fail here.
    EXPECT_NE(folder.path, native(exe_dir_)); // GBK, not the UTF-8 name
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
        // The fixture is shared by all three cases, so the data folder and desktop entry left by
        // the previous case are removed first.
        fs::remove_all(data_dir_);
        const fs::path entry = exe_dir_ / ".." / "share" / "applications" / (std::string(app_id) + ".desktop");
        fs::remove(entry);
        if (c.installed) {
            fs::create_directories(entry.parent_path());
            std::ofstream(entry) << "[Desktop Entry]\n";
        }
        const platform::ProgramFolder folder = choose(c.writable);
        EXPECT_EQ(folder.path, platform::from_native_path(native(data_dir_)));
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
    // Not writable, so the data folder is chosen; its path is still reported even though creating
    // it failed.
    const platform::ProgramFolder folder = choose(false);
    EXPECT_EQ(folder.path, platform::from_native_path(native(data_dir_)));
    EXPECT_TRUE(folder.is_data_folder);
    EXPECT_FALSE(folder.usable);
}

TEST_F(ProgramFolderChoice, WritabilityCheckOnRealFolders) {
    EXPECT_TRUE(platform::directory_writable(native(exe_dir_)));
    EXPECT_FALSE(platform::directory_writable(native(root_ / "missing")));
    std::ofstream(root_ / "file") << "x";
    EXPECT_FALSE(platform::directory_writable(native(root_ / "file")));
}

TEST_F(ProgramFolderChoice, WritabilityCheckOnAReadOnlyFolder) {
    const fs::path shared = root_ / "anybody";
    fs::create_directories(shared);
    // Gives no value where the process can write every folder; otherwise the lambda's result,
    // which needs exe_dir_ to read as read-only and shared as writable.
    const std::optional<bool> right = test_support::check_with_read_only_folder(root_, exe_dir_, shared, [&] {
        return !platform::directory_writable(native(exe_dir_)) && platform::directory_writable(native(shared));
    });
    if (!right)
        GTEST_SKIP() << "the system lets this process write every folder (Wine checks no access list)";
    EXPECT_TRUE(*right) << "a folder the process may not write must read as read-only, one it may as writable";
}

} // namespace
