#pragma once

// A raw-header request and its answer as plain values: the request as its fields name
// it, the answer with its status, header block, body, and how it ended.

#include <string>

namespace web {

enum class HttpMethod { get, post };

struct RawRequest {
    std::string url{};
    HttpMethod method = HttpMethod::get;
    std::string proxy{};      // for plain HTTP only; empty: a direct connection
    std::string headers{};    // extra header lines, CR LF separated
    std::string post_bytes{}; // the body of a POST
    std::string cookies{};    // sent in a Cookie line; a request with cookies leaves the process store out
    bool follow_redirects = true;
};

struct RawAnswer {
    enum class Ending {
        answered,  // a response head arrived
        failed,    // nothing could be sent, no answer came, or the answer passed its size limit
        timed_out, // the caller's time limit passed first; nothing of the answer is kept
    };
    Ending ending = Ending::failed;
    int status = 0;               // status of the final answer; 0 without one
    std::string raw_headers;      // its status line and header lines, each ending in CR LF, then CR LF
    std::string body;             // what arrived, also when the transfer broke off
    std::string returned_cookies; // "a=1;b=2;": each Set-Cookie line up to its first ";", then ";"
    std::string error;            // why the exchange failed or broke off; empty when it ended well
};

} // namespace web
