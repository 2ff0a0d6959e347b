#pragma once

// Pieces the benchmark programs share: the bare libcurl baseline and a reporter that
// keeps each benchmark's median for the ratios printed at the end.

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench_support {

// One GET on a fresh handle (so a fresh connection), as plain as libcurl allows: the
// baseline every request routine is measured against. Returns the body.
inline std::string bare_libcurl_get(const std::string& url) {
    std::string body;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(
        curl, CURLOPT_WRITEFUNCTION, +[](char* data, std::size_t size, std::size_t count, void* out) {
            static_cast<std::string*>(out)->append(data, size * count);
            return size * count;
        });
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return body;
}

// Keeps each benchmark's median wall time and the median of one of its counters.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    explicit MedianReporter(std::string counter_name)
        : ConsoleReporter(OO_Tabular), counter_name_(std::move(counter_name)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median")
                continue;
            wall[run.run_name.function_name] = run.GetAdjustedRealTime();
            const auto it = run.counters.find(counter_name_);
            if (it != run.counters.end())
                counter[run.run_name.function_name] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> wall, counter;

private:
    std::string counter_name_;
};

} // namespace bench_support
