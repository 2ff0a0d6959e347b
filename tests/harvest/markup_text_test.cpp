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

TEST(VisibleText, TagsRemovedSpacesJoinedAndTrimmed) {
    EXPECT_EQ(harvest::visible_text(" <a href='x'>one</a>\r\n\t <b>two</b>&nbsp; 1 < 2 <!-- c --> "), "one two 1 < 2");
    EXPECT_EQ(harvest::visible_text("&lt;b&gt;x&lt;/b&gt;"), "<b>x</b>");
    EXPECT_EQ(harvest::visible_text("<unclosed"), "<unclosed");
}

} // namespace
