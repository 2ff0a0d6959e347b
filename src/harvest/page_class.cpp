/*
 * Sorts a fetched result page into one class, checking in a fixed order: a verification page or
 * refusal first, then a failed fetch, then found entries, then the engine's no-results wording,
 * and unrecognised otherwise. The marks used come from a PageMarks value, and baidu_page_marks
 * builds Baidu's set once. page_problem then turns a class and the fetch into the words shown for
 * it.
 */
#include "harvest/page_class.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "harvest/harvest_texts.h"
#include "text/gbk.h"

namespace harvest {

namespace {

bool holds_any(std::string_view body, const std::vector<BodyMark>& marks) {
    return std::any_of(marks.begin(), marks.end(), [&](const BodyMark& mark) { return mark.in(body); });
}

// Each verification mark is searched for anywhere in the address, with letter case ignored.
bool blocked_address(std::string_view address, const PageMarks& marks) {
    return std::any_of(marks.verify_addresses.begin(), marks.verify_addresses.end(),
                       [&](std::string_view mark) { return text::contains(address, mark, true); });
}

bool blocked(const web::PageFetch& page, const PageMarks& marks) {
    // 403 and 429 count as blocked. They are tested before classify_page's failure test, so they
    // never read as failed.
    if (page.status == 403 || page.status == 429)
        return true;
    const auto redirected_to_verify = [&](std::string_view address) { return blocked_address(address, marks); };
    // Every redirect hop is checked as well as the final address, since a verification page may
    // redirect on again.
    if (std::any_of(page.redirects.begin(), page.redirects.end(), redirected_to_verify) ||
        redirected_to_verify(page.final_url))
        return true;
    return holds_any(page.text, marks.verify_texts);
}

} // namespace

const PageMarks& baidu_page_marks() {
    // This is built on the first call and shared by every later one.
    static const PageMarks marks = {
        // Addresses of the engine's verification pages.
        .verify_addresses = {"wappass.baidu.com", "/static/captcha", "antispider", "verify"},
        .verify_texts = {BodyMark(verify_page_title()), BodyMark(VERIFY_PAGE_SCRIPT), BodyMark(verify_page_prompt())},
        .no_results_texts = {BodyMark(NO_RESULTS_BLOCK), BodyMark(NO_RESULTS_CLASS), BodyMark(no_results_sorry())},
    };
    return marks;
}

PageClass classify_page(const web::PageFetch& page, std::size_t entry_count, const PageMarks& marks) {
    if (blocked(page, marks))
        return PageClass::blocked;
    if (!page.error.empty() || page.too_large || page.status >= 400)
        return PageClass::failed;
    // Found entries win over a no-results mark, so a page showing both counts as entries.
    if (entry_count > 0)
        return PageClass::entries;
    if (holds_any(page.text, marks.no_results_texts))
        return PageClass::no_results;
    return PageClass::unrecognised;
}

std::string page_problem(const web::PageFetch& page, PageClass page_class) {
    // A status of 0 (no HTTP answer) gives no status text.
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
        // With no error and no size limit reached, the status is 400 or above, so this reads like
        // "HTTP 500".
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
