/*
 * Checks json_string_member, which reads one string member of a top-level JSON object in GBK text.
 * Escapes are undone, and a character GBK cannot spell becomes percent-encoded UTF-8 by default or
 * a question mark on request. Anything but one complete object with a string value under that name
 * gives no value.
 */
#include "harvest/json_member.h"

#include <gtest/gtest.h>

#include "support/gbk_literal.h"

using harvest::Unspellable;
using test_support::gbk;

namespace {

TEST(JsonStringMember, EscapesAndUnspellableCharacters) {
    EXPECT_EQ(harvest::json_string_member(R"({"mu":"a\/b\"c\\d\n\t\u0041\u4E2d"})", "mu"), "a/b\"c\\d\n\tA" + gbk(u8"中"));
    // A surrogate pair, a Thai letter and a lone low surrogate each turn into a single question
    // mark.
    EXPECT_EQ(harvest::json_string_member(R"({"mu":"\ud83d\ude00|\u0e01|\udc00"})", "mu", Unspellable::question_mark),
              "?|?|?");
    EXPECT_EQ(harvest::json_string_member(R"({"mu":"\ud83d\ude00|\u0e01|\u00a0"})", "mu"), "%F0%9F%98%80|%E0%B8%81| ");
    EXPECT_EQ(harvest::json_string_member(gbk(u8"{\"mu\":\"http://中文.example/\"}"), "mu"),
              gbk(u8"http://中文.example/"));
    EXPECT_EQ(harvest::json_string_member(R"({"mu":"\u12"})", "mu"), std::nullopt);
}

TEST(JsonStringMember, OwnMembersOfAWholeObjectOnly) {
    // The mu inside the array is nested, so it is skipped, and so is a "]" inside a string.
    EXPECT_EQ(harvest::json_string_member(R"( { "a" : [1, "]", {"mu":"no"}], "mu" : "yes" } )", "mu"), "yes");
    EXPECT_EQ(harvest::json_string_member(R"({"m\u0075":"escaped key"})", "mu"), "escaped key");
    EXPECT_EQ(harvest::json_string_member(R"({"x":{"mu":"nested"}})", "mu"), std::nullopt);
    EXPECT_EQ(harvest::json_string_member(R"({"mu":null})", "mu"), std::nullopt);
    EXPECT_EQ(harvest::json_string_member(R"({"mu":"open)", "mu"), std::nullopt);
    // Text after the closing brace makes the whole input fail.
    EXPECT_EQ(harvest::json_string_member(R"({"mu":"x"} and more)", "mu"), std::nullopt);
    EXPECT_EQ(harvest::json_string_member(R"(["mu","x"])", "mu"), std::nullopt);
    EXPECT_EQ(harvest::json_string_member("", "mu"), std::nullopt);
    // A GBK character whose trail byte is a backslash does not escape the closing quote.
    const std::string backslash_trail = "\x81\x5C";
    EXPECT_EQ(harvest::json_string_member("{\"t\":\"" + backslash_trail + "\",\"mu\":\"http://a/\"}", "mu"),
              "http://a/");
}

} // namespace
