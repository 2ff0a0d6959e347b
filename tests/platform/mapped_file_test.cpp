/*
 * Writes a ten-byte file under a GBK name and an empty file into a per-process temporary folder,
 * then checks that MappedFile gives back every byte of the first, an ok but empty view of the
 * second, and not ok with no bytes for a missing path.
 */
#include "platform/mapped_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/file_io.h"
#include "support/gbk_literal.h"
#include "support/process_id.h"

namespace {

using test_support::gbk;

TEST(MappedFile, GivesEveryByteOfAFileByItsGbkNameAndNothingOfAMissingOne) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("siteharvest-map-" + std::to_string(test_support::process_id()));
    std::filesystem::create_directories(dir);
    const std::string folder = platform::from_native_path(dir.string());
    // The explicit length keeps the zero byte and what follows it, which a constructor from a C
    // string would cut off.
    const std::string bytes("line\t1\n\0\xB0\xA1\n", 10);
    ASSERT_TRUE(platform::write_file(folder + gbk(u8"/未保存的网址.txt"), bytes));
    ASSERT_TRUE(platform::write_file(folder + "/empty.txt", ""));
    {
        // Mapped inside an inner block so every mapping is released before the folder is removed.
        const platform::MappedFile file(folder + gbk(u8"/未保存的网址.txt"));
        ASSERT_TRUE(file.ok());
        EXPECT_EQ(file.bytes(), bytes);
        const platform::MappedFile empty(folder + "/empty.txt");
        EXPECT_TRUE(empty.ok());
        EXPECT_TRUE(empty.bytes().empty());
        const platform::MappedFile missing(folder + "/missing.txt");
        EXPECT_FALSE(missing.ok());
        EXPECT_TRUE(missing.bytes().empty());
    }
    std::filesystem::remove_all(dir);
}

} // namespace
