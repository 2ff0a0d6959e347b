#pragma once

// The keys of deduplication by site and by domain: a row's host, and the host's
// registrable domain from the Public Suffix List (libpsl over the list the system
// installs). Keys are lower-case UTF-8.

#include <memory>
#include <string>
#include <string_view>

struct psl_ctx_st;

namespace results {

class SuffixRules;

// The host of an address (GBK): without scheme, user, port, path and trailing dots.
std::string_view host_of_address(std::string_view address);

class DomainKeys {
public:
    // Loads the list from `list_file`; empty: the list of the system's publicsuffix package.
    explicit DomainKeys(const std::string& list_file = {});
    ~DomainKeys();
    DomainKeys(const DomainKeys&) = delete;
    DomainKeys& operator=(const DomainKeys&) = delete;

    // False when no list could be loaded: every host is then its own domain.
    bool loaded() const { return psl_ != nullptr; }

    // The address's host, letters in lower case.
    std::string site_key(std::string_view address) const;
    void site_key(std::string_view address, std::string& out) const;
    // The registrable domain of the address's host ("www.example.com.cn" gives
    // "example.com.cn"); an IP address or a host without one is its own key.
    std::string domain_key(std::string_view address) const;
    // The same key, built in `buffer` and valid while it is: no allocation per row.
    std::string_view domain_key(std::string_view address, std::string& buffer) const;

private:
    const psl_ctx_st* psl_ = nullptr;
    // The same list read as rules of our own where it is in its text form: they answer
    // plain hosts, libpsl the rest.
    std::unique_ptr<const SuffixRules> rules_;
};

} // namespace results
