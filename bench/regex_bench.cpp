// The entry pattern over result pages, through RegexObject and beside two baselines:
// bare PCRE2-JIT on the already converted UTF-16 page, and std::wregex. Also the
// pages that made a lazy-group pattern quadratic: long lines full of ">" and no entry.

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <regex>
#include <stdexcept>
#include <string>

#include "harvest/entry_pattern.h"
#include "platform/utf16_conversion.h"
#include "text/code_page.h"
#include "text/regex_object.h"

namespace {

constexpr std::string_view entry_pattern = harvest::ENTRY_PATTERN;

// A mobile result page of about 100 KB: head, styles and scripts, navigation, ten
// entries among ordinary markup, related searches, pager and footer, in GBK.
std::string result_page_utf8() {
    std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"gbk\"><title>手机 - 百度</title>\n";
    for (int i = 0; i < 40; ++i)
        page += ".c-row" + std::to_string(i) + " > .c-span" + std::to_string(i) +
                "{margin:0 8px;line-height:1.5;color:#333;font-size:14px}\n";
    page += "<script>var bds={se:{},comm:{}};function f(a,b){return a>b?a:b}</script></head>\n<body>\n";
    for (int i = 0; i < 30; ++i)
        page += "<div class=\"nav\"><a href=\"http://m.baidu.com/s?word=%E6%89%8B%E6%9C%BA&tn=" + std::to_string(i) +
                "\">导航链接" + std::to_string(i) + "</a><span class=\"sep\">|</span></div>\n";
    const auto filler_block = [&page](int n) {
        for (int i = 0; i < n; ++i)
            page += "<div class=\"c-gap\"><span class=\"c-color-gray\">推荐内容</span><img src=\"//m.baidu.com/"
                    "static/img" +
                    std::to_string(i) + ".png\" alt=\"\"><a href=\"/s?word=相关\">相关搜索</a></div>\n";
    };
    for (int r = 1; r <= 10; ++r) {
        filler_block(25);
        page += "<div class=\"result c-result\" order=\"" + std::to_string(r) + "\" data-log=\"{'mu':'http://www.site" +
                std::to_string(r) + ".com/'}\">\n";
        page += "<div class=\"c-container\"><a class=\"c-blocka\" href=\"http://m.baidu.com/from=0/bd_page_type=1/"
                "ssid=0/uid=0/baiduid=0/w=0_10_/t=iphone/l=3/tc?ref=www_iphone&order=" +
                std::to_string(r) + "&fm=wnor&dict=-1\">" + std::to_string(r) + "&#160;<em>手机</em>报价大全_第" +
                std::to_string(r) + "页_最新<em>手机</em>价格</a><div class=\"abs\">" +
                "提供最新手机报价、参数、图片和评测，帮助您选购称心的手机。" + "<br /><span class=\"site\">www.site" +
                std::to_string(r) + ".com</span>" + "<span class=\"date\">2014-05-06</span></div></div>\n</div>\n";
    }
    while (page.size() < 100 * 1024)
        page += "<div class=\"rw-item\"><a href=\"/s?word=%E6%89%8B%E6%9C%BA%E5%A4%A7%E5%85%A8\">手机大全</a>"
                "<a href=\"/s?word=pn\">下一页&#160;&gt;</a><span>百度首页</span></div>\n";
    page += "</body></html>\n";
    return page;
}

std::string multi_line_page() {
    return text::utf8_to_ansi(result_page_utf8());
}

std::string single_line_page() {
    std::string page = multi_line_page();
    for (char& c : page)
        if (c == '\n')
            c = ' ';
    return page;
}

// One long line of markup, many ">" and some "&#160;", but no entry.
std::string no_entry_line(std::size_t bytes) {
    const std::string chunk =
        text::utf8_to_ansi("<td class=\"c\">文字</td><a href=\"/s?w=1\">链接&#160;更多</a><span>更多内容</span>");
    std::string page;
    page.reserve(bytes + chunk.size());
    while (page.size() < bytes)
        page += chunk;
    return page;
}

const std::string& page_for(int kind) {
    static const std::string multi = multi_line_page();
    static const std::string single = single_line_page();
    static const std::string one_mb = no_entry_line(1024 * 1024);
    static const std::string ten_mb = no_entry_line(10 * 1024 * 1024);
    switch (kind) {
    case 0:
        return multi;
    case 1:
        return single;
    case 2:
        return one_mb;
    default:
        return ten_mb;
    }
}

const char* page_name(int kind) {
    static const char* const names[] = {"multi_line_100k", "single_line_100k", "no_entry_line_1m", "no_entry_line_10m"};
    return names[kind];
}

// What the harvester does with one page.
void bm_regex_object(benchmark::State& state) {
    const std::string& page = page_for(static_cast<int>(state.range(0)));
    text::RegexObject regex;
    std::size_t bytes = 0;
    for (auto _ : state) {
        regex.execute(entry_pattern, page);
        const int count = regex.match_count();
        for (int j = 1; j <= count; ++j) {
            bytes += regex.submatch_text(j, 2).size();
            bytes += regex.submatch_text(j, 4).size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["matches"] = regex.match_count();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
    state.SetLabel(page_name(static_cast<int>(state.range(0))));
}

struct BarePcre2 {
    BarePcre2() {
        const std::u16string pattern = platform::to_utf16(entry_pattern, platform::CodePage::gbk);
        pcre2_compile_context* compile_context = pcre2_compile_context_create(nullptr);
        pcre2_set_newline(compile_context, PCRE2_NEWLINE_LF);
        int error = 0;
        PCRE2_SIZE offset = 0;
        code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                             PCRE2_UTF | PCRE2_CASELESS | PCRE2_MULTILINE, &error, &offset, compile_context);
        pcre2_compile_context_free(compile_context);
        if (!code || pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) != 0)
            throw std::runtime_error("PCRE2 JIT unavailable");
        match_data = pcre2_match_data_create_from_pattern(code, nullptr);
        context = pcre2_match_context_create(nullptr);
        // No step limit: the baseline must do the whole search, however long it takes.
        pcre2_set_match_limit(context, UINT32_MAX);
    }
    ~BarePcre2() {
        pcre2_match_context_free(context);
        pcre2_match_data_free(match_data);
        pcre2_code_free(code);
    }
    pcre2_code* code = nullptr;
    pcre2_match_data* match_data = nullptr;
    pcre2_match_context* context = nullptr;
};

// Bare PCRE2-JIT: the page already in UTF-16, group offsets read but nothing converted.
void bm_bare_pcre2_jit(benchmark::State& state) {
    const std::string& page = page_for(static_cast<int>(state.range(0)));
    const std::u16string page16 = platform::to_utf16(page, platform::CodePage::gbk);
    const auto subject = reinterpret_cast<PCRE2_SPTR>(page16.data());
    BarePcre2 bare;
    int matches = 0;
    for (auto _ : state) {
        matches = 0;
        PCRE2_SIZE start = 0;
        PCRE2_SIZE sum = 0;
        while (pcre2_match(bare.code, subject, page16.size(), start, PCRE2_NO_UTF_CHECK, bare.match_data,
                           bare.context) > 0) {
            const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(bare.match_data);
            sum += ovector[5] - ovector[4] + ovector[9] - ovector[8];
            start = ovector[1];
            ++matches;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["matches"] = matches;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
    state.SetLabel(page_name(static_cast<int>(state.range(0))));
}

// std::wregex with ECMAScript syntax, ignoring case, multi-line, on the page as wide text.
void bm_std_wregex(benchmark::State& state) {
    const std::string& page = page_for(static_cast<int>(state.range(0)));
    const std::u16string page16 = platform::to_utf16(page, platform::CodePage::gbk);
    const std::wstring wide(page16.begin(), page16.end());
    const std::u16string pattern16 = platform::to_utf16(entry_pattern, platform::CodePage::gbk);
    const std::wregex regex(std::wstring(pattern16.begin(), pattern16.end()), std::regex_constants::ECMAScript |
                                                                                  std::regex_constants::icase |
                                                                                  std::regex_constants::multiline);
    long matches = 0;
    for (auto _ : state) {
        matches = 0;
        std::size_t sum = 0;
        for (std::wsregex_iterator it(wide.begin(), wide.end(), regex), end; it != end; ++it) {
            sum += (*it)[2].length() + (*it)[4].length();
            ++matches;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["matches"] = static_cast<double>(matches);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
    state.SetLabel(page_name(static_cast<int>(state.range(0))));
}

// A plain copy of the page into a buffer kept between iterations: what one pass over
// the bytes costs at each size. The 1 MB page stays in the processor's caches from one
// iteration to the next and the 10 MB one does not, so even this pass takes more than
// ten times as long on ten times the bytes.
void bm_page_copy(benchmark::State& state) {
    const std::string& page = page_for(static_cast<int>(state.range(0)));
    std::string copy;
    for (auto _ : state) {
        copy.assign(page);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
    state.SetLabel(page_name(static_cast<int>(state.range(0))));
}

BENCHMARK(bm_regex_object)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(bm_page_copy)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(bm_bare_pcre2_jit)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);
// Only the page with many lines: libstdc++'s matcher recurses once per character of a
// lazy group and runs out of stack on a 100 KB line.
BENCHMARK(bm_std_wregex)->Arg(0)->Unit(benchmark::kMicrosecond);

// Console output as usual, plus the CPU times kept for the ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                times_[run.benchmark_name()] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }

    void print_ratios() const {
        std::printf("\nRatios of CPU time (the machine may be shared):\n");
        ratio("speed vs bare PCRE2-JIT, many lines (goal >= 0.6)", "bm_bare_pcre2_jit/0", "bm_regex_object/0");
        ratio("speed vs bare PCRE2-JIT, one line (goal >= 0.6)", "bm_bare_pcre2_jit/1", "bm_regex_object/1");
        ratio("speed vs std::wregex, many lines (goal >= 10)", "bm_std_wregex/0", "bm_regex_object/0");
        ratio("time 10 MB / time 1 MB, no entry (goal <= ~10)", "bm_regex_object/3", "bm_regex_object/2");
        ratio("the same for a plain copy of the page (no goal)", "bm_page_copy/3", "bm_page_copy/2");
    }

private:
    void ratio(const char* what, const std::string& numerator, const std::string& denominator) const {
        const auto n = times_.find(numerator);
        const auto d = times_.find(denominator);
        if (n == times_.end() || d == times_.end() || d->second <= 0)
            return;
        std::printf("  %-52s %8.2f\n", what, n->second / d->second);
    }

    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratios();
    benchmark::Shutdown();
    return 0;
}
