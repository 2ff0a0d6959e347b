#include "harvest/page_class.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "harvest/harvest_texts.h"
#include "text/gbk.h"

namespace harvest {

namespace {

// Addresses of the engine's verification pages, compared without letter case.
constexpr std::array<std::string_view, 4> VERIFY_ADDRESS_MARKS = {"wappass.baidu.com", "/static/captcha", "antispider",
                                                                  "verify"};

bool blocked_address(std::string_view address) {
    return std::any_of(VERIFY_ADDRESS_MARKS.begin(), VERIFY_ADDRESS_MARKS.end(),
                       [&](std::string_view mark) { return text::contains(address, mark, true); });
}

// How common a byte is in a result page, roughly: a mark is looked for by its rarest
// byte (memchr runs far faster than any byte-by-byte scan), then compared whole.
int commonness(unsigned char byte) {
    if ((byte >= 'A' && byte <= 'Z') || byte == '_')
        return 1;
    if (byte >= 0x80)
        return 2;
    if (byte >= '0' && byte <= '9')
        return 3;
    // The letters of "class", "content" and most tag names fill a page.
    if (std::string_view("acenorst \"=<>").find(static_cast<char>(byte)) != std::string_view::npos)
        return 6;
    if (byte >= 'a' && byte <= 'z')
        return 5;
    return 4;
}

// A body mark, accepted only where a character starts.
class BodyMark {
public:
    explicit BodyMark(std::string_view mark) : mark_(mark) {
        for (std::size_t i = 1; i < mark.size(); ++i)
            if (commonness(static_cast<unsigned char>(mark[i])) < commonness(static_cast<unsigned char>(mark[anchor_])))
                anchor_ = i;
    }

    bool in(std::string_view body) const {
        if (body.size() < mark_.size())
            return false;
        std::size_t boundary = 0; // a known character start at or before each candidate
        const char* const begin = body.data();
        const char* at = begin + anchor_;
        const char* const last = begin + (body.size() - mark_.size()) + anchor_; // the last anchor place
        while (at <= last) {
            const auto* hit = static_cast<const char*>(std::memchr(at, mark_[anchor_], last - at + 1));
            if (!hit)
                return false;
            const auto candidate = static_cast<std::size_t>(hit - begin) - anchor_;
            at = hit + 1;
            if (body.compare(candidate, mark_.size(), mark_) != 0)
                continue;
            while (boundary < candidate)
                boundary += text::char_length(body, boundary);
            if (boundary == candidate)
                return true; // a match that starts on a trail byte is no match
        }
        return false;
    }

private:
    std::string_view mark_;
    std::size_t anchor_ = 0;
};

bool holds_any(std::string_view body, const std::array<BodyMark, 3>& marks) {
    return std::any_of(marks.begin(), marks.end(), [&](const BodyMark& mark) { return mark.in(body); });
}

const std::array<BodyMark, 3>& verify_marks() {
    static const std::array<BodyMark, 3> marks = {BodyMark(verify_page_title()), BodyMark(VERIFY_PAGE_SCRIPT),
                                                  BodyMark(verify_page_prompt())};
    return marks;
}

const std::array<BodyMark, 3>& no_results_marks() {
    static const std::array<BodyMark, 3> marks = {BodyMark(NO_RESULTS_BLOCK), BodyMark(NO_RESULTS_CLASS),
                                                  BodyMark(no_results_sorry())};
    return marks;
}

bool blocked(const web::PageFetch& page) {
    if (page.status == 403 || page.status == 429)
        return true;
    if (std::any_of(page.redirects.begin(), page.redirects.end(), blocked_address) || blocked_address(page.final_url))
        return true;
    return holds_any(page.text, verify_marks());
}

} // namespace

PageClass classify_page(const web::PageFetch& page, std::size_t entry_count) {
    if (blocked(page))
        return PageClass::blocked;
    if (!page.error.empty() || page.too_large || page.status >= 400)
        return PageClass::failed;
    if (entry_count > 0)
        return PageClass::entries;
    if (holds_any(page.text, no_results_marks()))
        return PageClass::no_results;
    return PageClass::unrecognised;
}

std::string page_problem(const web::PageFetch& page, PageClass page_class) {
    const std::string status = page.status > 0 ? "HTTP " + std::to_string(page.status) : std::string();
    switch (page_class) {
    case PageClass::blocked:
        // The status tells a refusal (403, 429) from a verification page served as 200.
        return reason_verify_page() + (page.status >= 400 ? " " + status : std::string());
    case PageClass::failed:
        if (page.too_large)
            return reason_too_large();
        if (!page.error.empty())
            return page.error;
        return status;
    case PageClass::unrecognised:
        return reason_unrecognised();
    case PageClass::entries:
    case PageClass::no_results:
        break;
    }
    return {};
}

} // namespace harvest
