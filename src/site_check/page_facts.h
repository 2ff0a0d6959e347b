#pragma once

// What a home page says of its site: its title, the program that built it and its record
// numbers, read from the answer's head and the first bytes of its body. Texts are plain
// UTF-8: entities decoded, markup left as the characters it is written with.

#include <string>
#include <string_view>

namespace site_check {

struct PageFacts {
    std::string title;
    std::string program; // "WordPress 6.4.2"
    std::string icp;     // "京ICP备12345678号-1"
    std::string police;  // "京公网安备11010502030143号"
};

// `head` is the status line and header lines, `body` the page's bytes in its own charset:
// the head's, else the page's declaration, else UTF-8 when the bytes are valid UTF-8,
// else GB18030 (page_reader's decoding).
PageFacts page_facts(std::string_view head, std::string_view body);

} // namespace site_check
