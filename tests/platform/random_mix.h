#pragma once

#include <random>
#include <string>
#include <vector>

namespace platform_test {

// About 40 KB of the pieces in random order, with a random byte now and then.
inline std::string random_mix(const std::vector<std::string>& pieces, std::mt19937& random) {
    std::string bytes;
    while (bytes.size() < 40000) {
        if (random() % 4 == 0)
            bytes += static_cast<char>(random() % 256);
        else
            bytes += pieces[random() % pieces.size()];
    }
    return bytes;
}

} // namespace platform_test
