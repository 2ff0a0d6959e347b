#include "platform/utf16_conversion.h"

#include "platform/gbk_decoding_table.h"
#include "platform/gbk_encoding_table.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <iterator>
#include <memory>
#include <stdexcept>

namespace platform {

namespace {

// The converters behind the Windows code pages 936, 65001 and 950.
const char* icu_name(CodePage code_page) {
    switch (code_page) {
    case CodePage::gbk:
        return "windows-936-2000";
    case CodePage::utf8:
        return "UTF-8";
    case CodePage::big5:
        return "windows-950-2000";
    }
    return "UTF-8";
}

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

ConverterPtr open_converter(CodePage code_page) {
    UErrorCode status = U_ZERO_ERROR;
    ConverterPtr converter(ucnv_open(icu_name(code_page), &status));
    if (U_FAILURE(status) || !converter) {
        throw std::runtime_error(std::string("ICU converter missing: ") + icu_name(code_page));
    }
    if (code_page != CodePage::utf8) {
        // The Windows default character of the double-byte code pages; ICU's own
        // substitute for them is not guaranteed to be "?".
        ucnv_setSubstChars(converter.get(), "?", 1, &status);
        // Windows encodes with its best-fit table unless told otherwise; ICU keeps
        // those one-way mappings as fallbacks.
        ucnv_setFallback(converter.get(), true);
    }
    return converter;
}

// Opening a converter costs far more than a conversion, and a converter must not be
// shared between threads, so each thread keeps its own set.
UConverter* converter_for(CodePage code_page) {
    thread_local ConverterPtr converters[3];
    ConverterPtr& slot = converters[static_cast<int>(code_page)];
    if (!slot) {
        slot = open_converter(code_page);
    }
    ucnv_reset(slot.get());
    return slot.get();
}

// Resets the callbacks every time: the converter is reused for both kinds of
// unmappable handling.
void set_from_unicode_action(UConverter* converter, Unmappable unmappable) {
    UErrorCode status = U_ZERO_ERROR;
    if (unmappable == Unmappable::stop) {
        ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    } else {
        ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &status);
    }
}

// Appends ICU's decoding of all of `bytes` at `written`, growing `result` as needed.
bool append_decoded(UConverter* converter, std::string_view bytes, std::u16string& result, std::size_t& written) {
    ucnv_resetToUnicode(converter);
    const char* source = bytes.data();
    const char* const source_end = bytes.data() + bytes.size();
    for (;;) {
        if (result.size() - written < bytes.size() + 16) {
            result.resize(written + bytes.size() + 16);
        }
        UChar* target = result.data() + written;
        UErrorCode status = U_ZERO_ERROR;
        ucnv_toUnicode(converter, &target, result.data() + result.size(), &source, source_end, nullptr, true, &status);
        written = static_cast<std::size_t>(target - result.data());
        if (status != U_BUFFER_OVERFLOW_ERROR) {
            return U_SUCCESS(status);
        }
        result.resize(result.size() * 2);
    }
}

std::u16string gbk_to_utf16(std::string_view bytes, UConverter* converter) {
    std::u16string result(bytes.size(), u'\0');
    std::size_t written = 0;
    while (!bytes.empty()) {
        // The table takes the text up to a character it cannot answer for; ICU decodes
        // from there up to the next byte below 0x40, which is never a trail byte and so
        // always starts a character of its own, whatever came before it.
        if (result.size() - written < bytes.size()) {
            result.resize(written + bytes.size());
        }
        const DecodedPart part = decode_gbk_leading(bytes, result.data() + written, converter);
        written += part.written;
        bytes.remove_prefix(part.consumed);
        // The byte the table stopped at goes to ICU in any case.
        std::size_t stretch = bytes.empty() ? 0 : 1;
        while (stretch < bytes.size() && static_cast<unsigned char>(bytes[stretch]) >= 0x40) {
            ++stretch;
        }
        if (stretch > 0 && !append_decoded(converter, bytes.substr(0, stretch), result, written)) {
            return {};
        }
        bytes.remove_prefix(stretch);
    }
    result.resize(written);
    return result;
}

} // namespace

std::u16string to_utf16(std::string_view bytes, CodePage code_page) {
    if (bytes.empty()) {
        return {};
    }
    UConverter* converter = converter_for(code_page);
    if (code_page == CodePage::gbk) {
        return gbk_to_utf16(bytes, converter);
    }
    // Each input byte yields at most one UTF-16 unit in these code pages (a four-byte
    // UTF-8 sequence gives two units); an invalid byte gives one U+FFFD.
    std::u16string result(bytes.size(), u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = ucnv_toUChars(converter, result.data(), static_cast<int32_t>(result.size()), bytes.data(),
                                   static_cast<int32_t>(bytes.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        // Not expected from these tables; kept so an unusual mapping never cuts a text.
        result.assign(static_cast<std::size_t>(length), u'\0');
        status = U_ZERO_ERROR;
        ucnv_reset(converter);
        length =
            ucnv_toUChars(converter, result.data(), length, bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    }
    if (U_FAILURE(status)) {
        return {};
    }
    result.resize(static_cast<std::size_t>(length));
    return result;
}

std::string from_utf16(std::u16string_view text, CodePage code_page, Unmappable unmappable) {
    if (text.empty()) {
        return {};
    }
    UConverter* converter = converter_for(code_page);
    set_from_unicode_action(converter, unmappable);
    std::string result(UCNV_GET_MAX_BYTES_FOR_STRING(text.size(), ucnv_getMaxCharSize(converter)), '\0');
    char* target = result.data();
    const UChar* source = text.data();
    UErrorCode status = U_ZERO_ERROR;
    // The streaming call tells where it stopped, which the "stop" handling needs.
    ucnv_fromUnicode(converter, &target, result.data() + result.size(), &source, text.data() + text.size(), nullptr,
                     true, &status);
    result.resize(static_cast<std::size_t>(target - result.data()));
    if (U_FAILURE(status) && unmappable != Unmappable::stop) {
        return {};
    }
    return result;
}

namespace {

// Appends ICU's conversion of all of `bytes` at `written`, growing `result` as needed.
// ICU pivots through UTF-16 a chunk at a time.
bool append_converted(UConverter* target_converter, UConverter* source_converter, std::string_view bytes,
                      std::string& result, std::size_t& written) {
    UChar pivot[4096];
    UChar* pivot_source = pivot;
    UChar* pivot_target = pivot;
    const char* source = bytes.data();
    const char* const source_end = bytes.data() + bytes.size();
    for (bool first = true;; first = false) {
        char* target = result.data() + written;
        UErrorCode status = U_ZERO_ERROR;
        ucnv_convertEx(target_converter, source_converter, &target, result.data() + result.size(), &source, source_end,
                       pivot, &pivot_source, &pivot_target, pivot + std::size(pivot), first, true, &status);
        written = static_cast<std::size_t>(target - result.data());
        if (status != U_BUFFER_OVERFLOW_ERROR) {
            return U_SUCCESS(status);
        }
        result.resize(result.size() * 2);
    }
}

} // namespace

std::string convert(std::string_view bytes, CodePage from, CodePage to) {
    if (bytes.empty()) {
        return {};
    }
    if (from == to) {
        // One converter per code page and thread: it cannot be both ends at once.
        return from_utf16(to_utf16(bytes, from), to);
    }
    UConverter* source_converter = converter_for(from);
    UConverter* target_converter = converter_for(to);
    set_from_unicode_action(target_converter, Unmappable::question_mark);
    // GBK takes at most as many bytes as UTF-8 for all but unusual invalid input, and
    // UTF-8 half as many again as GBK for a page that is mostly ASCII; the output grows
    // when the guess falls short. A page may be tens of megabytes: no more than that.
    const std::size_t guess = to == CodePage::gbk ? bytes.size() : bytes.size() + bytes.size() / 2;
    std::string result(guess + 16, '\0');
    std::size_t written = 0;
    if (from != CodePage::utf8 || to != CodePage::gbk) {
        if (!append_converted(target_converter, source_converter, bytes, result, written)) {
            return {};
        }
        result.resize(written);
        return result;
    }
    while (!bytes.empty()) {
        // The table takes the text up to a character it cannot answer for (invalid
        // UTF-8, beyond the BMP); ICU converts from there up to the next ASCII byte,
        // which always starts a character of its own, whatever came before it.
        if (result.size() - written < bytes.size()) {
            result.resize(written + bytes.size() + 16);
        }
        const EncodedPart part = encode_gbk_leading(bytes, result.data() + written, target_converter);
        written += part.written;
        bytes.remove_prefix(part.consumed);
        std::size_t ascii = 0;
        while (ascii < bytes.size() && static_cast<unsigned char>(bytes[ascii]) >= 0x80) {
            ++ascii;
        }
        if (ascii > 0 &&
            !append_converted(target_converter, source_converter, bytes.substr(0, ascii), result, written)) {
            return {};
        }
        bytes.remove_prefix(ascii);
    }
    result.resize(written);
    return result;
}

} // namespace platform
