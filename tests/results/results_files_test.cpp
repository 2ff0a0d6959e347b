// The numbered results files and Deduplicate's keep flags, without any window.

#include "results/results_files.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "results/deduplicate.h"
#include "support/gbk_literal.h"
#include "support/process_id.h"

namespace {

namespace fs = std::filesystem;
using test_support::gbk;

class ResultsFilesTest : public testing::Test {
protected:
    ResultsFilesTest() {
        dir_ = fs::temp_directory_path() / ("results_files_" + std::to_string(test_support::process_id()));
        fs::create_directories(dir_);
    }
    ~ResultsFilesTest() override { fs::remove_all(dir_); }

    fs::path file(int number) const {
        return dir_ / fs::path(u8"搜索结果" + std::u8string(number_text(number)) + u8".txt");
    }
    static std::u8string number_text(int number) {
        const std::string digits = std::to_string(number);
        return {digits.begin(), digits.end()};
    }
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    fs::path dir_;
};

TEST_F(ResultsFilesTest, OwnFilesAreReplacedOthersAreSkippedToTheNextFreeNumber) {
    results::ResultsFiles files;
    const std::string dir = dir_.string(); // ASCII, so the same in GBK

    auto outcome = files.write(dir, 3, "a\r\n");
    ASSERT_TRUE(outcome.written);
    EXPECT_EQ(outcome.path, dir + gbk(u8"/搜索结果3.txt"));
    EXPECT_EQ(read(file(3)), "a\r\n");

    // Written by this process: the same number is replaced.
    outcome = files.write(dir, 3, "a\r\nb\r\n");
    EXPECT_EQ(outcome.path, dir + gbk(u8"/搜索结果3.txt"));
    EXPECT_EQ(read(file(3)), "a\r\nb\r\n");

    // Someone else's files keep their bytes; the next free number is taken.
    std::ofstream(file(5)) << "theirs";
    std::ofstream(file(6)) << "theirs too";
    outcome = files.write(dir, 5, "c\r\n");
    EXPECT_EQ(outcome.path, dir + gbk(u8"/搜索结果7.txt"));
    EXPECT_EQ(read(file(5)), "theirs");
    EXPECT_EQ(read(file(6)), "theirs too");
    EXPECT_EQ(read(file(7)), "c\r\n");
}

TEST_F(ResultsFilesTest, FolderThatCannotHoldFilesFailsNamingTheFile) {
    // A regular file where the folder should be: no user, root included, can create in it.
    std::ofstream(dir_ / "plain") << "x";
    results::ResultsFiles files;
    const auto outcome = files.write((dir_ / "plain").string(), 1, "a\r\n");
    EXPECT_FALSE(outcome.written);
    EXPECT_EQ(outcome.path, (dir_ / "plain").string() + gbk(u8"/搜索结果1.txt"));
}

TEST(RowsToKeep, FlagsFollowTheJoinedAddressRule) {
    auto rows = [](std::vector<std::string> addresses) {
        std::vector<results::ResultRow> out;
        for (auto& address : addresses)
            out.push_back({.site_url = std::move(address)});
        return out;
    };
    EXPECT_EQ(results::rows_to_keep({}), std::vector<bool>{});
    // A repeat goes, and so does an address found inside an earlier kept one.
    EXPECT_EQ(
        results::rows_to_keep(rows({"http://a.com/", "http://b.com/", "http://a.com/", "a.com", "http://A.com/"})),
        (std::vector<bool>{true, true, false, false, true}));
}

} // namespace
