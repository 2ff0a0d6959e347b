#include "results/suffix_rules.h"

#include <libpsl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Our rules must give the registrable domain libpsl gives over the same list for every
// host they answer; they only save time.

namespace {

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Hosts made from each rule of the list: the rule itself, with one and two labels
// before it, with the wildcard filled in; and hosts no rule names.
std::vector<std::string> hosts_of(const std::string& list_text) {
    std::vector<std::string> hosts = {"com", "a.com", "b.a.com", "a.b.unknowntld", "unknowntld"};
    std::size_t at = 0;
    while (at < list_text.size()) {
        const std::size_t end = std::min(list_text.find('\n', at), list_text.size());
        std::string rule = list_text.substr(at, end - at);
        at = end + 1;
        if (rule.empty() || rule.starts_with("//"))
            continue;
        rule = rule.substr(0, rule.find_first_of(" \t\r"));
        if (rule.starts_with('!'))
            rule.erase(0, 1);
        else if (rule.starts_with("*."))
            rule.replace(0, 1, "w");
        for (const char* before : {"", "a.", "b.a."})
            hosts.push_back(std::string(before) + rule);
    }
    return hosts;
}

void expect_as_libpsl(const std::string& list_path, std::size_t least_answered) {
    const std::string text = read_text(list_path);
    ASSERT_FALSE(text.empty()) << list_path;
    psl_ctx_t* psl = psl_load_file(list_path.c_str());
    ASSERT_NE(psl, nullptr);
    const results::SuffixRules rules(text);
    std::size_t answered = 0;
    for (const std::string& host : hosts_of(text)) {
        const auto ours = rules.registrable_domain(host);
        if (!ours)
            continue;
        ++answered;
        const char* theirs = psl_registrable_domain(psl, host.c_str());
        EXPECT_EQ(*ours, theirs ? theirs : "") << host;
    }
    psl_free(psl);
    EXPECT_GE(answered, least_answered);
}

TEST(SuffixRules, TheSystemListAnswersAsLibpsl) {
    const std::string list = "/usr/share/publicsuffix/public_suffix_list.dat";
    if (!std::ifstream(list))
        GTEST_SKIP() << "no " << list;
    expect_as_libpsl(list, 20000);
}

// Shapes the system list may lack: an exception under a wildcard, a rule longer than
// its parent's, one plain and one wildcard rule on the same name, a lone-label rule, an
// internationalised rule, comments and blanks.
TEST(SuffixRules, ExceptionsWildcardsAndDeepRulesAnswerAsLibpsl) {
    const std::string path = testing::TempDir() + "suffix_rules_test.dat";
    {
        std::ofstream out(path, std::ios::binary);
        out << "// comment\n\ncom\n*.ck\n!www.ck\nname\nforgot.his.name\n*.sch.uk\nuk\nco.uk\n"
               "a.b.c.d.e\nx.y\n*.x.y\n  spaced.rule   trailing words\n\xE4\xB8\xAD\xE5\x9B\xBD\n"
               "*.\xE5\x85\xAC\xE5\x8F\xB8.cn\n!exc.only\n";
    }
    expect_as_libpsl(path, 40);
    const results::SuffixRules rules(read_text(path));
    EXPECT_EQ(rules.registrable_domain("a.www.ck"), "www.ck");
    EXPECT_EQ(rules.registrable_domain("a.b.forgot.his.name"), "b.forgot.his.name");
    EXPECT_EQ(rules.registrable_domain("ck"), "");
    EXPECT_EQ(rules.registrable_domain("xn--fiqs8s"), std::nullopt); // left to libpsl
    EXPECT_EQ(rules.registrable_domain("a..com"), std::nullopt);
    EXPECT_EQ(rules.registrable_domain(""), std::nullopt);
    std::remove(path.c_str());
}

} // namespace
