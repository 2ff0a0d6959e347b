#pragma once

// Plain text out of the markup of a result page (GBK): character references and the
// visible text of an element.

#include <string>
#include <string_view>

namespace harvest {

// What becomes of a character that GBK cannot spell.
enum class Unspellable {
    question_mark,   // "?", as the tool's other conversions write it: for texts a user reads
    percent_encoded, // its UTF-8 bytes as "%XX": for addresses, where "?" would end the host
};

// One character by its code point, as GBK. A no-break space becomes a plain space (GBK
// has none); surrogates and values past U+10FFFF count as unspellable.
std::string code_point_to_gbk(char32_t code_point, Unspellable unspellable);

// Every "&name;", "&#digits;" and "&#xhex;" replaced by its character; an unknown name
// or a reference without ";" stays as written.
std::string decode_entities(std::string_view gbk, Unspellable unspellable = Unspellable::question_mark);

// What a reader sees of a piece of markup: tags removed, references decoded, every run
// of white space made one space, trimmed.
std::string visible_text(std::string_view markup);

} // namespace harvest
