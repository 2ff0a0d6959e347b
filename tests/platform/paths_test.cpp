#include "platform/paths.h"

#include <gtest/gtest.h>

#include "support/gbk_literal.h"

namespace {

using test_support::gbk;

// A folder with or without its final "/", or none at all, never gives "//" or a path
// from the root.
TEST(JoinPath, OneSeparatorBetweenFolderAndName) {
    struct Case {
        std::string folder;
        std::string name;
        std::string joined;
    };
    const Case cases[] = {
        {"/tmp/tool", "a.txt", "/tmp/tool/a.txt"},
        {"/tmp/tool/", "a.txt", "/tmp/tool/a.txt"},
        {"", "a.txt", "a.txt"},
        {"/", "a.txt", "/a.txt"},
        {gbk(u8"/数据/采集"), gbk(u8"排除网址.txt"), gbk(u8"/数据/采集/排除网址.txt")},
        {"relative", "../share/x.desktop", "relative/../share/x.desktop"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::join_path(c.folder, c.name), c.joined) << c.folder;
        EXPECT_EQ(platform::program_file(c.folder, c.name), c.joined) << c.folder;
    }
}

} // namespace
