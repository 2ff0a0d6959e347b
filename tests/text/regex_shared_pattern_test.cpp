#include "text/regex_object.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// Objects that execute the same pattern share its compiled form; none may see another's
// options, matches or stack.

namespace {

TEST(RegexSharedPattern, SamePatternTextWithOtherOptionsIsNotConfused) {
    struct Case {
        bool case_sensitive;
        bool multi_line;
        int matches;
    };
    // "b$" in "ab\naB": case and line mode decide between 0, 1 and 2 matches.
    const std::vector<Case> cases = {{true, true, 1}, {false, true, 2}, {false, false, 1}, {true, false, 0}};
    const std::string subject = "ab\naB";
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            text::RegexObject regex;
            ASSERT_TRUE(regex.execute("b$", subject, {.case_sensitive = c.case_sensitive, .multi_line = c.multi_line}));
            EXPECT_EQ(regex.match_count(), c.matches) << c.case_sensitive << c.multi_line;
        }
    }
    text::RegexObject caseless;
    ASSERT_TRUE(caseless.execute("b", "aB\nab", {.case_sensitive = false}));
    EXPECT_EQ(caseless.match_count(), 2);
}

// More patterns than are kept, used again and again: each one still matches as its own.
TEST(RegexSharedPattern, ManyPatternsInTurn) {
    for (int round = 0; round < 3; ++round) {
        for (int n = 0; n < 20; ++n) {
            const std::string pattern = "x(" + std::to_string(n) + ")y";
            text::RegexObject regex;
            ASSERT_TRUE(regex.execute(pattern, "x1y x" + std::to_string(n) + "y"));
            ASSERT_EQ(regex.match_count(), n == 1 ? 2 : 1) << pattern;
            EXPECT_EQ(regex.submatch_text(regex.match_count(), 1), std::to_string(n));
        }
    }
    text::RegexObject rejected;
    EXPECT_FALSE(rejected.execute("x(", "x("));
    EXPECT_FALSE(rejected.execute("x(", "x("));
    EXPECT_EQ(rejected.match_count(), 0);
}

// Threads matching one pattern at the same time, each on its own subject, and an object
// made on one thread used on another.
TEST(RegexSharedPattern, ThreadsShareThePatternNotTheirMatches) {
    const std::string pattern = ">(.*?)&#160;(.*?)</a>";
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                std::string subject;
                const int entries = 1 + (t + i) % 5;
                for (int k = 0; k < entries; ++k)
                    subject += "<a>" + std::to_string(t) + "&#160;title" + std::to_string(i) + "</a>\n";
                text::RegexObject regex;
                if (!regex.execute(pattern, subject) || regex.match_count() != entries ||
                    regex.submatch_text(entries, 2) != "title" + std::to_string(i))
                    ++wrong;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);

    text::RegexObject made_here;
    ASSERT_TRUE(made_here.execute(pattern, "<a>1&#160;here</a>"));
    std::thread([&] {
        EXPECT_TRUE(made_here.execute(pattern, "<a>1&#160;there</a><a>2&#160;too</a>"));
        EXPECT_EQ(made_here.match_count(), 2);
    }).join();
    EXPECT_EQ(made_here.submatch_text(1, 2), "there");
}

} // namespace
