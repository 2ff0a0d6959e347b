/*
 * Tests the file layer with GBK-encoded paths inside a temporary folder of its own per process.
 * The tests cover plain reads and writes, write_new_file's refusal to replace an existing file,
 * and StagedFile, which shows its content under the target's name only after commit. The fixture
 * creates the folder in its constructor and removes it with everything inside in its destructor.
 * This lets the last test count the folder's entries and find stray staging files.
 */
#include "platform/file_io.h"
#include "platform/staged_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/gbk_literal.h"
#include "support/process_id.h"

namespace {

using test_support::gbk;

class FileIo : public testing::Test {
protected:
    FileIo() {
        // The process id in the folder name keeps test programs that run at the same time out of
        // each other's files.
        dir_ =
            std::filesystem::temp_directory_path() / ("siteharvest-io-" + std::to_string(test_support::process_id()));
        std::filesystem::create_directories(dir_);
    }
    ~FileIo() override { std::filesystem::remove_all(dir_); }
    // A GBK path whose file name is Chinese.
    std::string path(std::u8string_view name) const { return dir_.string() + "/" + gbk(name); }

    std::filesystem::path dir_;
};

TEST_F(FileIo, GbkNamesBecomeUtf8NamesOnDisk) {
    // The three-byte content holds a NUL, so writing and reading must not stop at it.
    ASSERT_TRUE(platform::write_file(path(u8"搜索结果4.txt"), std::string("a\0b", 3)));
    EXPECT_TRUE(std::filesystem::exists(dir_ / std::filesystem::path(u8"搜索结果4.txt")));
    EXPECT_EQ(platform::read_file(path(u8"搜索结果4.txt")), std::string("a\0b", 3));
    // A file that does not exist reads as an empty optional, not as an empty string.
    EXPECT_FALSE(platform::read_file(path(u8"缺少.txt")).has_value());
}

TEST_F(FileIo, WriteNewFileNeverReplacesAnExistingFile) {
    const std::string name = path(u8"排除网址.txt");
    ASSERT_TRUE(platform::write_new_file(name, "first"));
    EXPECT_FALSE(platform::write_new_file(name, "second"));
    EXPECT_EQ(platform::read_file(name), "first");
    // A missing parent folder makes the write fail; it is not created.
    EXPECT_FALSE(platform::write_new_file(path(u8"no-such-folder/x.txt"), "x"));
    EXPECT_TRUE(platform::write_file(name, "replaced"));
    EXPECT_EQ(platform::read_file(name), "replaced");
}

// A staged file of many megabytes, written in pieces of every size, starts going to the
// disk while it is written; what lands under the target's name is every byte in order,
// and only once it is committed.
TEST_F(FileIo, AStagedFileReplacesItsTargetWithEveryByteOnlyWhenCommitted) {
    const std::string name = path(u8"导出.csv");
    ASSERT_TRUE(platform::write_file(name, "old"));
    std::string expected;
    {
        platform::StagedFile file(name);
        ASSERT_TRUE(file.ok());
        // Piece sizes run 1, 8, 57, 400, 2801, 19608, 137257, 960800, 725587 and so on, until 20
        // MiB is written. The letter changes with the running size, so bytes landing out of order
        // would show.
        for (std::size_t piece = 1; expected.size() < (20u << 20); piece = piece * 7 % 3000007 + 1) {
            const std::string bytes(piece, static_cast<char>('a' + expected.size() % 26));
            ASSERT_TRUE(file.write(bytes));
            expected += bytes;
        }
        // Until commit the target still holds its old content, even after megabytes of writes.
        EXPECT_EQ(platform::read_file(name), "old");
        ASSERT_TRUE(file.commit());
    }
    EXPECT_TRUE(platform::read_file(name) == expected);
    {
        platform::StagedFile abandoned(name);
        ASSERT_TRUE(abandoned.write(std::string(9u << 20, 'x')));
    }
    EXPECT_TRUE(platform::read_file(name) == expected);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()), 1);
}

} // namespace
