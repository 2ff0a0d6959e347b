#include "results/seen_urls.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/gbk_literal.h"
#include "text/gbk.h"

namespace {

using test_support::gbk;

// The rule as stated: search the joined text of the kept addresses, each followed by
// CR LF; an empty address is found once something has been kept.
struct JoinedText {
    std::string joined;
    bool occurs(const std::string& address) const {
        if (address.empty())
            return !joined.empty();
        return text::find(joined, address) != text::npos;
    }
    void add(const std::string& address) { joined += address + "\r\n"; }
};

// Which of `addresses` a deduplication keeps, with either index.
template <class Index> std::vector<bool> kept_by(const std::vector<std::string>& addresses) {
    Index seen;
    std::vector<bool> kept;
    for (const auto& address : addresses) {
        const bool repeated = seen.occurs(address);
        if (!repeated)
            seen.add(address);
        kept.push_back(!repeated);
    }
    return kept;
}

struct Case {
    const char* name;
    std::vector<std::string> addresses;
    std::vector<bool> kept;
};

TEST(SeenUrls, KeepsWhatTheJoinedTextRuleKeeps) {
    const std::string ah = gbk(u8"啊"); // B0 A1
    const std::vector<Case> cases = {
        {"repeats", {"http://a/", "http://b/", "http://a/", "http://a/", "http://c/"}, {1, 1, 0, 0, 1}},
        {"root after root with path", {"http://a.com/x/", "http://a.com/"}, {1, 0}},
        {"root before root with path", {"http://a.com/", "http://a.com/x/"}, {1, 1}},
        {"letter case counts", {"http://A.com/", "http://a.com/"}, {1, 1}},
        {"empty first stays, later empties go", {"", "x", ""}, {1, 1, 0}},
        {"empty after a kept address", {"x", ""}, {1, 0}},
        // A1 is the trail byte of 啊 and must not be matched from inside it.
        {"no match inside a double-byte character", {ah, "\xA1"}, {1, 1}},
        {"whole character matches", {"x" + ah + "y", ah}, {1, 0}},
        // A lone lead byte at the end of a query matches the character it starts.
        {"query ending in a lead byte", {"x" + ah, "x\xB0"}, {1, 0}},
        {"kept address ending in a lead byte", {"x\xB0", "x\xB0"}, {1, 0}},
        // Across the CR LF that joins two kept addresses.
        {"query spanning two kept addresses", {"ab", "cd", "b\r\nc"}, {1, 1, 0}},
        {"query holding the separator only", {"ab", "\r\n"}, {1, 0}},
        {"query with LF before anything is kept", {"a\nb"}, {1}},
        // A kept lone lead byte pairs with the CR that follows it in the joined text.
        {"lead byte swallows the CR", {"a\xB0", "\r\n"}, {1, 1}},
        {"LF after a swallowed CR", {"a\xB0", "\n"}, {1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kept_by<JoinedText>(c.addresses), c.kept) << "reference rule";
        EXPECT_EQ(kept_by<results::SeenUrls>(c.addresses), c.kept);
    }
}

// Random lists over a small alphabet of single bytes, double-byte characters, lone
// lead bytes and line breaks, so that boundaries and partial matches are frequent.
TEST(SeenUrls, AgreesWithTheJoinedTextOnRandomLists) {
    const std::vector<std::string> pieces = {"a", "b", "/", "\xB0\xA1", "\xB0\x61", "\xA1\xB0", "\xB0", "\r", "\n"};
    std::mt19937 random(20240611);
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::string> addresses(1 + random() % 12);
        const bool with_breaks = round % 3 == 0;
        for (auto& address : addresses) {
            const auto length = random() % 6;
            for (unsigned i = 0; i < length; ++i)
                address += pieces[random() % (with_breaks ? pieces.size() : pieces.size() - 2)];
        }
        const auto expected = kept_by<JoinedText>(addresses);
        const auto actual = kept_by<results::SeenUrls>(addresses);
        if (expected != actual) {
            std::string listing;
            for (const auto& address : addresses) {
                for (unsigned char byte : address)
                    listing += std::to_string(byte) + " ";
                listing += "| ";
            }
            FAIL() << "round " << round << ": " << listing;
        }
    }
}

} // namespace
