#include "platform/file_io.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/gbk_literal.h"
#include "support/process_id.h"

namespace {

using test_support::gbk;

class FileIo : public testing::Test {
protected:
    FileIo() {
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
    ASSERT_TRUE(platform::write_file(path(u8"搜索结果4.txt"), std::string("a\0b", 3)));
    EXPECT_TRUE(std::filesystem::exists(dir_ / std::filesystem::path(u8"搜索结果4.txt")));
    EXPECT_EQ(platform::read_file(path(u8"搜索结果4.txt")), std::string("a\0b", 3));
    EXPECT_FALSE(platform::read_file(path(u8"缺少.txt")).has_value());
}

TEST_F(FileIo, WriteNewFileNeverReplacesAnExistingFile) {
    const std::string name = path(u8"排除网址.txt");
    ASSERT_TRUE(platform::write_new_file(name, "first"));
    EXPECT_FALSE(platform::write_new_file(name, "second"));
    EXPECT_EQ(platform::read_file(name), "first");
    EXPECT_FALSE(platform::write_new_file(path(u8"no-such-folder/x.txt"), "x"));
    EXPECT_TRUE(platform::write_file(name, "replaced"));
    EXPECT_EQ(platform::read_file(name), "replaced");
}

} // namespace
