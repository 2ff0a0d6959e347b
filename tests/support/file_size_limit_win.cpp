/*
 * No file-size limit exists here: available() reports false and the constructor always throws
 * runtime_error.
 */
#include "support/file_size_limit.h"

#include <stdexcept>

namespace test_support {

bool FileSizeLimit::available() {
    return false;
}

FileSizeLimit::FileSizeLimit(std::size_t) {
    throw std::runtime_error("no file-size limit on Windows");
}

FileSizeLimit::~FileSizeLimit() = default;

} // namespace test_support
