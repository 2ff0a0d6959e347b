#include "update/check_version.h"

#include "web/answer_limits.h"
#include "web/page_fetch.h"

namespace update {

std::string default_version_url() {
    return SITEHARVEST_VERSION_URL;
}

void check_version(VersionView& view, const std::string& version_url) {
    std::string fetched;
    // No address: the tool has no site of its own to ask.
    if (!version_url.empty()) {
        web::PageRequest request;
        request.url = version_url;
        request.size_limit = web::VERSION_TEXT_LIMIT;
        const web::PageFetch page = web::fetch_page(request);
        // An error page (a 404 of a site that publishes no version file) is no version text.
        if (page.status >= 200 && page.status < 300)
            fetched = page.text;
    }
    view.set_latest_version(fetched);
    // A check that could not run (no answer, or an empty one) says nothing about the
    // user's version, so it asks nothing either.
    if (!fetched.empty() && view.latest_version() != view.current_version()) {
        if (view.ask_to_update()) {
            view.open_home_page_and_quit();
            return;
        }
        view.grey_latest_version();
    }
    view.stop_version_timer();
}

} // namespace update
