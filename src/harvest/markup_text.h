#pragma once

// Plain text out of the markup and JSON of a result page (GBK): character references,
// JSON string escapes, and the visible text of an element.

#include <optional>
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

// The text of a JSON string, given without its quotes: "\/", "\uXXXX" (surrogate pairs
// joined) and the other escapes decoded. Nothing for an escape JSON does not know.
std::optional<std::string> decode_json_string(std::string_view body, Unspellable unspellable);

// The decoded string value of the member `name` of the JSON object `json` (its own
// members only, not those of nested objects). Nothing when `json` is no object, the
// member is missing or its value is no string.
std::optional<std::string> json_string_member(std::string_view json, std::string_view name,
                                              Unspellable unspellable = Unspellable::percent_encoded);

// What a reader sees of a piece of markup: tags removed, references decoded, every run
// of white space made one space, trimmed.
std::string visible_text(std::string_view markup);

} // namespace harvest
