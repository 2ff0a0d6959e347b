#include "support/file_size_limit.h"

#include <csignal>
#include <stdexcept>

#include <sys/resource.h>

namespace test_support {

bool FileSizeLimit::available() {
    return true;
}

FileSizeLimit::FileSizeLimit(std::size_t bytes) {
    // A write past the limit then fails with EFBIG instead of ending the process.
    saved_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    saved_ = limit.rlim_cur;
    limit.rlim_cur = bytes;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        std::signal(SIGXFSZ, saved_handler_);
        throw std::runtime_error("setrlimit");
    }
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = saved_;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, saved_handler_);
}

} // namespace test_support
