/*
 * Answers every request to the loopback server with the page that the stored Pages function builds
 * from its keyword and offset. When no function is set, it answers with result_page({}).
 */
#include "support/fake_engine.h"

#include <QByteArray>
#include <QUrl>

#include "support/result_pages.h"

namespace test_support {

FakeEngine::FakeEngine() {
    server.set_handler([this](const RecordedRequest& request) {
        Pages pages;
        {
            std::lock_guard guard(mutex_);
            // The function is copied under the lock, so serve can swap it while another thread is
            // building a page.
            pages = pages_;
        }
        return Reply::text(pages ? pages(word_of(request), offset_of(request)) : result_page({}),
                           "text/html; charset=utf-8");
    });
}

void FakeEngine::serve(Pages pages) {
    std::lock_guard guard(mutex_);
    pages_ = std::move(pages);
}

std::string percent_encoded(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char byte : bytes) {
        // Each byte becomes three characters: 0x2F gives "%", digits[2] and digits[15], so "%2F".
        out += '%';
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

std::string decoded_keyword(const std::string& word) {
    return QUrl::fromPercentEncoding(QByteArray::fromStdString(word)).toStdString();
}

} // namespace test_support
