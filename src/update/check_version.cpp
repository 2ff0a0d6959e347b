#include "update/check_version.h"

#include "web/web_request.h"

namespace update {

std::string default_version_url() {
    return SITEHARVEST_VERSION_URL;
}

void check_version(VersionView& view, const std::string& version_url) {
    const std::string fetched = web::fetch_page_text(version_url);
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
