/*
 * Checks how exclusion file bytes become lines and how a site is tested against them.
 * exclusion_lines splits CRLF or LF text, drops a byte-order mark, turns UTF-8 files into GBK and
 * stops at the first zero byte. is_excluded reports a site when a non-empty line occurs inside its
 * address, scheme included, with exact case and on whole characters. read_exclusion_lines reads
 * 排除网址.txt from a folder and gives no lines when it is missing.
 */
#include "harvest/exclusion_list.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "support/gbk_literal.h"
#include "support/process_id.h"

using test_support::gbk;
using namespace std::string_literals;

namespace {

// One file's bytes, a site address in GBK bytes, and whether that site is excluded.
struct ExclusionCase {
    const char* name;
    std::string file;
    std::string site;
    bool excluded;
};

class ExclusionRules : public testing::TestWithParam<ExclusionCase> {};

TEST_P(ExclusionRules, SiteAgainstFile) {
    const auto& c = GetParam();
    EXPECT_EQ(harvest::is_excluded(c.site, harvest::exclusion_lines(c.file)), c.excluded);
}

using test_support::utf8_bytes;

// Empty lines, whether leading, between or trailing, exclude nothing, though an empty string
// occurs in every address; UTF-8 files, with or without a mark, must match a GBK site.
INSTANTIATE_TEST_SUITE_P(
    Files, ExclusionRules,
    testing::Values(ExclusionCase{"InHostMiddle", "zzz\r\nample\r\n", "http://www.example.com/", true},
                    ExclusionCase{"InSchemePrefix", "ttp:/", "http://a.com/", true},
                    ExclusionCase{"NoLineMatches", "foo.com\r\nbar.com", "http://baz.com/", false},
                    ExclusionCase{"CaseExact", "EXAMPLE", "http://example.com/", false},
                    ExclusionCase{"BlankLineBetween", "foo.com\r\n\r\nbar.com", "http://baz.com/", false},
                    ExclusionCase{"LeadingLineEnd", "\r\nfoo.com", "http://baz.com/", false},
                    ExclusionCase{"TwoFinalLineEnds", "foo.com\r\n\r\n", "http://baz.com/", false},
                    ExclusionCase{"OnlyLineEnds", "\r\n\r\n\n", "http://baz.com/", false},
                    ExclusionCase{"LfLineEnds", "foo.com\nbar.com\n", "http://bar.com/", true},
                    ExclusionCase{"LfLineEndsNoBlank", "foo.com\n\nqux.com", "http://bar.com/", false},
                    ExclusionCase{"GbkFile", gbk(u8"其他\r\n中国"), gbk(u8"http://www.中国.cn/"), true},
                    ExclusionCase{"Utf8File", utf8_bytes(u8"其他\n中国\n"), gbk(u8"http://www.中国.cn/"), true},
                    ExclusionCase{"Utf8WithBom", "\xEF\xBB\xBF" + utf8_bytes(u8"中国"), gbk(u8"http://中国/"), true},
                    // "中国" is D6 D0 B9 FA: D0 B9 spans two characters and must not match.
                    ExclusionCase{"NoMatchAcrossCharacters", "\xD0\xB9", gbk(u8"http://中国/"), false},
                    ExclusionCase{"EmptyFile", "", "http://a.com/", false},
                    ExclusionCase{"BinaryUpToZero", "a.com\0b.com"s, "http://b.com/", false},
                    ExclusionCase{"BinaryBeforeZero", "\x01\x02\r\na.com\0b.com"s, "http://a.com/", true}),
    [](const testing::TestParamInfo<ExclusionCase>& case_info) { return case_info.param.name; });

// Each test gets its own folder, named by process id and test name, so parallel processes and
// tests in one run never share the file.
class ExclusionFile : public testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("harvest_exclusion_" + std::to_string(test_support::process_id()) + "_" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Written in binary so CRLF pairs and zero bytes reach the file unchanged.
    void write(std::string_view bytes) {
        std::ofstream(dir_ / std::filesystem::path(u8"排除网址.txt"), std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    std::filesystem::path dir_;
};

TEST_F(ExclusionFile, MissingFileGivesNoLines) {
    EXPECT_TRUE(harvest::read_exclusion_lines(dir_.string()).empty());
}

TEST_F(ExclusionFile, ReadFromTheUtf8NamedFileBesideTheProgram) {
    write("a.com\r\nb.com\r\n");
    EXPECT_EQ(harvest::read_exclusion_lines(dir_.string()), (std::vector<std::string>{"a.com", "b.com"}));
}

// About 5 MiB of filler ends in a line with no line end after it, which must still be read and
// matched.
TEST_F(ExclusionFile, LargeFileIsReadWhole) {
    std::string bytes;
    while (bytes.size() < (5u << 20))
        bytes += "filler-line-that-matches-nothing.example\r\n";
    bytes += "last.example";
    write(bytes);
    const auto lines = harvest::read_exclusion_lines(dir_.string());
    EXPECT_TRUE(harvest::is_excluded("http://last.example/", lines));
    EXPECT_FALSE(harvest::is_excluded("http://other.example/", lines));
}

} // namespace
