#pragma once

// The start-up comparison of the tool's own version with the published one.

#include <functional>
#include <stop_token>
#include <string>

namespace update {

// The version labels and prompt of the main window, as the check sees them.
class VersionView {
public:
    virtual ~VersionView() = default;
    virtual void set_latest_version(const std::string& text) = 0; // caption of 标签8 (GBK)
    virtual std::string latest_version() const = 0;               // caption of 标签8 read back
    virtual std::string current_version() const = 0;              // caption of 标签6
    // The Yes/No prompt, answered later: `answered(true)` for Yes.
    virtual void ask_to_update(std::function<void(bool yes)> answered) = 0;
    virtual void open_home_page_and_quit() = 0;                   // after Yes
    virtual void grey_latest_version() = 0;                       // disables 标签8
    virtual void stop_version_timer() = 0;                        // period of 时钟1 to 0
};

// The address of the published version text the tool was built for; empty when it was
// built without one.
std::string default_version_url();

// The published version text, asked for off the UI thread. Only a 2xx answer of at most
// VERSION_TEXT_LIMIT bytes gives one; an empty address sends nothing, and an error
// answer, a failed request or a stop give an empty text.
std::string fetch_published_version(const std::string& version_url, std::stop_token stop = {});

// On the UI thread, with what fetch_published_version gave: shows the published version
// and offers the update when it differs from ours. Without a text 标签8 stays empty and
// nothing is asked. The view must live until its question is answered.
void check_version(VersionView& view, const std::string& published);

} // namespace update
