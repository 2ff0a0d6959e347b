/*
 * Turns a result's address into the keys used for deduplication. host_of_address cuts the host out
 * of the address, site_key lower-cases it, and domain_key reduces that host to its registrable
 * domain. DomainKeys loads a suffix list once, in its constructor, keeping libpsl's context and,
 * when the list is in text form, SuffixRules read from the same bytes. A domain key asks
 * SuffixRules first and falls back to libpsl.
 */
#include "results/domain_keys.h"

#include <libpsl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/file_io.h"
#include "platform/public_suffix_list.h"
#include "results/suffix_rules.h"
#include "text/code_page.h"

namespace results {

namespace {

// By the file's native name, which may not be in the ANSI code page on Windows.
const psl_ctx_t* load_list(const std::string& native_path) {
    std::FILE* file = platform::open_for_reading(native_path);
    if (!file)
        return nullptr;
    const psl_ctx_t* loaded = psl_load_fp(file);
    std::fclose(file);
    return loaded;
}

// IPv4 in dotted digits, or IPv6 (only those hold a colon once the port is gone).
bool is_ip_address(std::string_view host) {
    // Callers pass a host from site_key, which has dropped the port, so a colon can only remain in
    // a bracketed IPv6 literal.
    if (host.find(':') != std::string_view::npos)
        return true;
    // Only digits and dots count, so "1.2.3" is taken as an address too; an empty host is not one.
    return !host.empty() &&
           std::all_of(host.begin(), host.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
}

} // namespace

std::string_view host_of_address(std::string_view address) {
    // One pass over the address: it is read for every row of a list.
    if (const auto scheme = address.find("://"); scheme != std::string_view::npos)
        address.remove_prefix(scheme + 3);
    std::size_t end = 0;
    std::size_t at = std::string_view::npos;
    std::size_t colon = std::string_view::npos;
    for (; end < address.size(); ++end) {
        const char c = address[end];
        if (c == '/' || c == '?' || c == '#' || c == '\\')
            break;
        if (c == '@') {
            at = end;
            colon = std::string_view::npos;
        } else if (c == ':') {
            colon = end;
        }
    }
    address = address.substr(0, end);
    // Continuing the example, "host:8080" remains and the colon shifts to 8 - 4 = 4, giving
    // "host".
    if (at != std::string_view::npos) {
        address.remove_prefix(at + 1);
        if (colon != std::string_view::npos)
            colon -= at + 1;
    }
    // A bracketed literal is returned up to and including ']', or whole when there is none; no
    // port or trailing-dot trimming applies to it.
    if (!address.empty() && address.front() == '[') {
        // An IPv6 literal keeps its colons.
        const auto close = address.find(']');
        return address.substr(0, close == std::string_view::npos ? address.size() : close + 1);
    }
    if (colon != std::string_view::npos)
        address = address.substr(0, colon);
    // "example.com." and "example.com" give the same key.
    while (!address.empty() && address.back() == '.')
        address.remove_suffix(1);
    return address;
}

DomainKeys::DomainKeys(const std::string& list_file) {
    // A named file replaces the system's list files. The first file that libpsl loads is used, and
    // the loop returns after it. If none loads, psl_ stays null and loaded() reports false.
    std::vector<std::string> files = platform::public_suffix_list_files();
    if (!list_file.empty())
        files = {list_file};
    for (const std::string& file : files) {
        psl_ = load_list(file);
        if (!psl_)
            continue;
        // A list libpsl read as text is read as our rules too; one in libpsl's compiled
        // (DAFSA) form is left to libpsl alone.
        if (const auto bytes = platform::read_file(platform::from_native_path(file));
            bytes && !bytes->starts_with(".DAFSA@PSL_"))
            rules_ = std::make_unique<const SuffixRules>(*bytes);
        return;
    }
}

DomainKeys::~DomainKeys() {
    // The const_cast is there because psl_free takes a non-const context.
    psl_free(const_cast<psl_ctx_st*>(psl_));
}

std::string DomainKeys::site_key(std::string_view address) const {
    std::string key;
    site_key(address, key);
    return key;
}

// ASCII hosts are lower-cased in place, reusing out's storage. A host with any byte at or above
// 0x80 is redone: it is converted from the ANSI code page to UTF-8 and lower-cased by libpsl. If
// libpsl fails, the converted but unlowered text stays.
void DomainKeys::site_key(std::string_view address, std::string& out) const {
    const std::string_view host = host_of_address(address);
    out.resize(host.size());
    bool ascii = true;
    for (std::size_t i = 0; i < host.size(); ++i) {
        const char c = host[i];
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        out[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    if (ascii)
        return;
    out = text::ansi_to_utf8(host);
    char* lower = nullptr;
    if (psl_str_to_utf8lower(out.c_str(), "utf-8", nullptr, &lower) == PSL_SUCCESS && lower) {
        out = lower;
        psl_free_string(lower);
    }
}

// The key is copied out because the view may point into the local buffer.
std::string DomainKeys::domain_key(std::string_view address) const {
    std::string buffer;
    return std::string(domain_key(address, buffer));
}

std::string_view DomainKeys::domain_key(std::string_view address, std::string& buffer) const {
    site_key(address, buffer);
    // With no list loaded, or for an IP address, the host itself is the key.
    if (!psl_ || is_ip_address(buffer))
        return buffer;
    // An empty answer from SuffixRules means the host is its own key. No answer at all falls
    // through to libpsl.
    if (rules_) {
        if (const auto domain = rules_->registrable_domain(buffer))
            return domain->empty() ? std::string_view(buffer) : *domain;
    }
    // libpsl's result points into buffer's text, so it lives only as long as buffer does.
    if (const char* domain = psl_registrable_domain(psl_, buffer.c_str()))
        return std::string_view(domain);
    return buffer;
}

} // namespace results
