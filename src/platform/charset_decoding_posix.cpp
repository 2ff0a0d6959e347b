#include "platform/charset_decoding.h"

#include <unicode/ucnv.h>

#include <memory>

namespace platform {

namespace {

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};

} // namespace

std::optional<std::string> charset_to_utf8(std::string_view charset, std::string_view bytes) {
    UErrorCode status = U_ZERO_ERROR;
    const std::string name(charset);
    const std::unique_ptr<UConverter, ConverterCloser> from(ucnv_open(name.c_str(), &status));
    if (U_FAILURE(status) || !from)
        return std::nullopt;
    status = U_ZERO_ERROR;
    const std::unique_ptr<UConverter, ConverterCloser> to(ucnv_open("UTF-8", &status));
    if (U_FAILURE(status) || !to)
        return std::nullopt;
    // At most three UTF-8 bytes for every byte in (a byte never becomes more than one
    // UTF-16 unit, and a unit never more than three UTF-8 bytes).
    std::string out(bytes.size() * 3 + 4, '\0');
    char* target = out.data();
    const char* source = bytes.data();
    status = U_ZERO_ERROR;
    ucnv_convertEx(to.get(), from.get(), &target, out.data() + out.size(), &source, bytes.data() + bytes.size(),
                   nullptr, nullptr, nullptr, nullptr, true, true, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    out.resize(static_cast<std::size_t>(target - out.data()));
    return out;
}

} // namespace platform
