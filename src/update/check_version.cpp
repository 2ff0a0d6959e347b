#include "update/check_version.h"

#include "web/answer_limits.h"
#include "web/page_fetch.h"

namespace update {

std::string default_version_url() {
    return SITEHARVEST_VERSION_URL;
}

std::string fetch_published_version(const std::string& version_url, std::stop_token stop) {
    // No address: the tool has no site of its own to ask.
    if (version_url.empty())
        return {};
    const web::PageFetch page =
        web::fetch_page({.url = version_url, .size_limit = web::VERSION_TEXT_LIMIT, .stop = std::move(stop)});
    // An error page (a 404 of a site that publishes no version file) is no version text.
    if (page.status >= 200 && page.status < 300 && page.error.empty())
        return page.text;
    return {};
}

void check_version(VersionView& view, const std::string& fetched) {
    view.set_latest_version(fetched);
    // A check that could not run (no answer, or an empty one) says nothing about the
    // user's version, so it asks nothing either.
    if (fetched.empty() || view.latest_version() == view.current_version()) {
        view.stop_version_timer();
        return;
    }
    view.ask_to_update([&view](bool yes) {
        if (yes) {
            view.open_home_page_and_quit();
            return;
        }
        view.grey_latest_version();
        view.stop_version_timer();
    });
}

} // namespace update
