#include "harvest/markup_text.h"

#include <gtest/gtest.h>

#include "support/gbk_literal.h"

using harvest::Unspellable;
using test_support::gbk;

namespace {

TEST(DecodeEntities, NamedAndNumberedReferences) {
    EXPECT_EQ(harvest::decode_entities("a &amp; b &lt;i&gt; &quot;q&quot; &#39;s&#x27;"), "a & b <i> \"q\" 's'");
    EXPECT_EQ(harvest::decode_entities("&#20013;&#X6587;&middot;"), gbk(u8"中文·"));
    // Decoded once only; unknown names, missing ";" and far-off ";" stay as written.
    EXPECT_EQ(harvest::decode_entities("&amp;lt; &bogus; &amp x &#; &#xZZ; & ;"), "&lt; &bogus; &amp x &#; &#xZZ; & ;");
    EXPECT_EQ(harvest::decode_entities("&nbsp;&#160;"), "  ") << "GBK has no no-break space";
    // Out of range and zero give the replacement character, which GBK lacks.
    EXPECT_EQ(harvest::decode_entities("&#0;&#x110000;&#xD800;"), "???");
    EXPECT_EQ(harvest::decode_entities("&#x0E01;", Unspellable::percent_encoded), "%E0%B8%81");
}

TEST(DecodeJsonString, EscapesAndUnspellableCharacters) {
    EXPECT_EQ(harvest::decode_json_string(R"(a\/b\"c\\d\n\t\u0041\u4E2d)", Unspellable::question_mark),
              "a/b\"c\\d\n\tA" + gbk(u8"中"));
    EXPECT_EQ(harvest::decode_json_string(R"(\ud83d\ude00|\u0e01|\udc00)", Unspellable::question_mark), "?|?|?");
    EXPECT_EQ(harvest::decode_json_string(R"(\ud83d\ude00|\u0e01)", Unspellable::percent_encoded),
              "%F0%9F%98%80|%E0%B8%81");
    EXPECT_EQ(harvest::decode_json_string(R"(\x41)", Unspellable::question_mark), std::nullopt);
    EXPECT_EQ(harvest::decode_json_string(R"(\u12)", Unspellable::question_mark), std::nullopt);
    EXPECT_EQ(harvest::decode_json_string("end\\", Unspellable::question_mark), std::nullopt);
}

TEST(JsonStringMember, OwnMembersOnly) {
    EXPECT_EQ(harvest::json_string_member(R"( { "a" : [1, "]", {"mu":"no"}], "mu" : "yes" } )", "mu"), "yes");
    EXPECT_EQ(harvest::json_string_member(R"({"m\u0075":"escaped key"})", "mu"), "escaped key");
    EXPECT_EQ(harvest::json_string_member(R"({"x":{"mu":"nested"}})", "mu"), std::nullopt);
    EXPECT_EQ(harvest::json_string_member(R"({"mu":null})", "mu"), std::nullopt);
    EXPECT_EQ(harvest::json_string_member(R"({"mu":"open)", "mu"), std::nullopt);
    EXPECT_EQ(harvest::json_string_member(R"(["mu","x"])", "mu"), std::nullopt);
    EXPECT_EQ(harvest::json_string_member("", "mu"), std::nullopt);
    // A GBK character whose trail byte is a backslash does not escape the closing quote.
    const std::string backslash_trail = "\x81\x5C";
    EXPECT_EQ(harvest::json_string_member("{\"t\":\"" + backslash_trail + "\",\"mu\":\"http://a/\"}", "mu"),
              "http://a/");
}

TEST(VisibleText, TagsRemovedSpacesJoinedAndTrimmed) {
    EXPECT_EQ(harvest::visible_text(" <a href='x'>one</a>\r\n\t <b>two</b>&nbsp; 1 < 2 <!-- c --> "), "one two 1 < 2");
    EXPECT_EQ(harvest::visible_text("&lt;b&gt;x&lt;/b&gt;"), "<b>x</b>");
    EXPECT_EQ(harvest::visible_text("<unclosed"), "<unclosed");
}

} // namespace
