#pragma once

// A fetched or saved page's bytes as UTF-8 text, decoded as a browser would: by its
// byte-order mark, then the charset its server or the page itself declares, then as UTF-8 when the bytes are valid
// UTF-8, else as GB18030 (which every GBK and GB2312 page is too).

#include <string>
#include <string_view>

namespace page_reader {

// The charset a page declares in its first 64 KB (<meta charset>, or http-equiv's
// content), lower-cased; empty when it declares none.
std::string declared_charset(std::string_view bytes);

// True when every byte sequence is well-formed UTF-8.
bool is_valid_utf8(std::string_view bytes);

// `served_charset`: the charset the answer's Content-Type names, lower-cased, which goes
// before the page's own declaration; empty for a saved page.
std::string page_text_utf8(std::string_view bytes, std::string_view served_charset = {});

} // namespace page_reader
