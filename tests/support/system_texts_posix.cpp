/*
 * Returns the text glibc's strerror gives for ENOTDIR on Linux.
 */
#include "support/system_texts.h"

namespace test_support {

const char* path_through_a_file_text() {
    return "Not a directory";
}

} // namespace test_support
