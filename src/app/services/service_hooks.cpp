/*
 * Builds the main window's hooks for keyword expansion and the version check, adapting the window
 * to the interfaces those modules call back into. Both hooks share one Services object through a
 * shared_ptr held in their lambdas, so the adapters and jobs live as long as the hooks. The
 * expansion is made on the first call and reused; each version check replaces any earlier
 * background job and, when the fetch finishes, builds a view, compares versions and then lets the
 * window take input.
 */
#include "app/services/service_hooks.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>

#include <memory>

#include "app/services/suggestion_services.h"
#include "app/window/box_text.h"
#include "app/window/engine_choice.h"
#include "app/window/gbk_qstring.h"
#include "app/window/message_box.h"
#include "app/window/run_report_view.h"
#include "app/window/ui_texts.h"
#include "keywords/keyword_expansion.h"
#include "platform/shell.h"
#include "platform/ui_hand_over.h"
#include "update/check_version.h"

namespace app {

namespace {

// Lets the expansion read 编辑框3, append to the long-tail box and count requests in the run report
// of the window it was made with.
class WindowKeywordBoxes : public keywords::KeywordBoxes {
public:
    explicit WindowKeywordBoxes(MainWindow& window) : window_(window) {}
    std::string main_keywords() const override { return box_text(window_.main_keyword_box()); }
    void append_long_tail(const std::string& text) override { append_box_text(window_.long_tail_box(), text); }
    void suggestion_fetched(const keywords::SuggestionFetch& fetch) override {
        window_.run_report().suggestion_fetched(fetch);
    }

private:
    MainWindow& window_;
};

class WindowVersionView : public update::VersionView {
public:
    // end_program_ is held by reference, so the function passed in must outlive this view; here it
    // is the copy captured in the check_version hook.
    WindowVersionView(MainWindow& window, const std::function<void()>& end_program)
        : window_(window), end_program_(end_program) {}

    void set_latest_version(const std::string& text) override {
        window_.latest_version_label().setText(gbk_to_qstring(text));
    }
    std::string latest_version() const override { return qstring_to_gbk(window_.latest_version_label().text()); }
    std::string current_version() const override { return qstring_to_gbk(window_.current_version_label().text()); }
    void ask_to_update(std::function<void(bool)> answered) override {
        ask_yes_no(&window_, gbk_to_qstring(ui_texts::update_caption()), gbk_to_qstring(ui_texts::update_question()),
                   std::move(answered));
    }
    void open_home_page_and_quit() override {
        platform::open_with_shell(window_.config().home_url);
        end_program_();
    }
    void grey_latest_version() override { window_.latest_version_label().setEnabled(false); }
    void stop_version_timer() override { window_.version_timer().setInterval(0); }

private:
    MainWindow& window_;
    const std::function<void()>& end_program_;
};

} // namespace

MainWindowHooks service_hooks(std::function<void()> end_program) {
    // The window's own expansion and version check, made when first needed. They go with
    // the hooks, which the window lets go of before its controls.
    struct Services {
        std::unique_ptr<WindowKeywordBoxes> boxes;
        std::unique_ptr<keywords::KeywordExpansion> expansion;
        std::unique_ptr<platform::BackgroundJob> version_check;
        std::unique_ptr<WindowVersionView> version_view; // until its question is answered
    };
    auto services = std::make_shared<Services>();
    MainWindowHooks hooks;
    hooks.expand_keywords = [services](MainWindow& window) {
        // Built on the first change only; later calls reuse the same expansion, bound to the
        // window of that first call.
        if (!services->expansion) {
            services->boxes = std::make_unique<WindowKeywordBoxes>(window);
            // The engine choice is read each time the expansion calls this function, not fixed
            // when it is made.
            services->expansion = std::make_unique<keywords::KeywordExpansion>(*services->boxes, [&window] {
                return suggestion_services(window.engine_choice().chosen(), window.config());
            });
        }
        services->expansion->expand_keywords();
    };
    hooks.check_version = [services, end_program = std::move(end_program)](MainWindow& window) {
        // Assigning a new job destroys any earlier one held here.
        services->version_check = std::make_unique<platform::BackgroundJob>(
            [url = window.config().version_url](std::stop_token stop) {
                return update::fetch_published_version(url, std::move(stop));
            },
            [&window, &end_program, services = services.get()](const std::string& published) {
                services->version_view = std::make_unique<WindowVersionView>(window, end_program);
                update::check_version(*services->version_view, published);
                // The window takes input only after the version check has run, whatever it
                // decided.
                window.take_input();
            });
    };
    return hooks;
}

} // namespace app
