#pragma once

// The organic results of any engine's result page, found without knowing its layout: a
// result page is made for people, so its results are a run of blocks of one shape, each
// led by a prominent link to another site, most with a text beside it. Links are grouped
// by the shape of their place in the page, the groups scored, and the best one read;
// ads, navigation, pagination and related searches fall out of it.

#include <string>
#include <string_view>
#include <vector>

namespace page_reader {

struct ReadResult {
    std::string address; // UTF-8, absolute http(s)
    std::string host;    // lower case
    std::string title;   // UTF-8, plain text
};

struct PageReading {
    std::vector<ReadResult> results;
    int hidden_targets = 0; // results left out: their link hid its target and they showed none
};

// `page_bytes` as fetched or saved; `page_address` where it came from (empty when unknown).
PageReading read_results(std::string_view page_bytes, std::string_view page_address = {});

// The same for a page already decoded to UTF-8.
PageReading read_results_text(std::string_view utf8_text, std::string_view page_address = {});

} // namespace page_reader
