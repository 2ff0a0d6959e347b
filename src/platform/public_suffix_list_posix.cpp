#include "platform/public_suffix_list.h"

namespace platform {

std::vector<std::string> public_suffix_list_files() {
    // The text form first: libpsl answers from it about twice as fast as from the DAFSA.
    return {"/usr/share/publicsuffix/public_suffix_list.dat", "/usr/share/publicsuffix/public_suffix_list.dafsa"};
}

std::FILE* open_for_reading(const std::string& native_path) {
    return std::fopen(native_path.c_str(), "rb");
}

} // namespace platform
