// Inputs the fuzz targets found, reduced to what shows the fault.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harvest/result_page.h"
#include "support/result_pages.h"
#include "text/regex_object.h"

namespace {

using namespace std::string_literals;

using test_support::result_entry;

// A page's text ends at its first zero byte, for the line filter in front of the
// engine as for the engine itself.
TEST(PageEntriesFuzzRegressions, TextEndsAtItsZeroByte) {
    struct Case {
        const char* name;
        std::string page;
        std::vector<std::string> sites;
    };
    const Case cases[] = {
        {"entry on a line after the zero", "head\0tail\n"s + result_entry("b.com"), {}},
        {"entry before the zero only", result_entry("a.com") + "\0"s + result_entry("b.com"), {"http://a.com/"}},
    };
    text::RegexObject regex;
    for (const Case& c : cases) {
        std::vector<std::string> sites;
        for (const harvest::PageEntry& entry : harvest::page_entries(regex, c.page))
            sites.push_back(entry.site_url);
        EXPECT_EQ(sites, c.sites) << c.name;
    }
}

} // namespace
