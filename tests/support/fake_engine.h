#pragma once

// A loopback search engine for tests that run whole searches: each result-page request
// is answered with the page `serve` gives for its encoded keyword and page offset, and
// with an empty page until a test says otherwise.

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "support/fake_http_server.h"

namespace test_support {

class FakeEngine {
public:
    using Pages = std::function<std::string(const std::string& word, int offset)>;

    FakeEngine();
    // What the engine answers from now on (called on the server's threads).
    void serve(Pages pages);

    FakeHttpServer server;

private:
    std::mutex mutex_;
    Pages pages_;
};

// Every byte as "%" and two upper-case hex digits, as keywords are sent.
std::string percent_encoded(std::string_view bytes);
// The keyword of a result-page request, from the percent-encoded form the engine gets.
std::string decoded_keyword(const std::string& word);

} // namespace test_support
