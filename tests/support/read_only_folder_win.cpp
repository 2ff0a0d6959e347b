#include "support/read_only_folder.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

namespace test_support {

namespace fs = std::filesystem;

namespace {

// The folder's access list for as long as this lives: everybody may list and enter it,
// nobody may add to it. The old list comes back at the end.
class ReadOnlyAccess {
public:
    explicit ReadOnlyAccess(const fs::path& folder) : folder_(folder.wstring()) {
        ::GetNamedSecurityInfoW(folder_.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                &old_list_, nullptr, &old_descriptor_);
        PACL list = nullptr;
        BOOL present = FALSE;
        BOOL defaulted = FALSE;
        if (::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;OICI;GRGX;;;WD)", SDDL_REVISION_1,
                                                                   &descriptor_, nullptr) &&
            ::GetSecurityDescriptorDacl(descriptor_, &present, &list, &defaulted))
            set_ = ::SetNamedSecurityInfoW(folder_.data(), SE_FILE_OBJECT,
                                           DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                           nullptr, list, nullptr) == ERROR_SUCCESS;
    }
    ~ReadOnlyAccess() {
        // The owner may always change the list again.
        if (set_)
            ::SetNamedSecurityInfoW(folder_.data(), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                    old_list_, nullptr);
        ::LocalFree(descriptor_);
        ::LocalFree(old_descriptor_);
    }
    ReadOnlyAccess(const ReadOnlyAccess&) = delete;
    ReadOnlyAccess& operator=(const ReadOnlyAccess&) = delete;

    // Whether the system now refuses a new file in the folder.
    bool enforced() const {
        if (!set_)
            return false;
        const std::wstring probe = folder_ + L"\\read-only-probe";
        const HANDLE file = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return true;
        ::CloseHandle(file);
        return false;
    }

private:
    std::wstring folder_;
    PACL old_list_ = nullptr;
    PSECURITY_DESCRIPTOR old_descriptor_ = nullptr;
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
    bool set_ = false;
};

} // namespace

std::optional<bool> check_with_read_only_folder(const fs::path&, const fs::path& read_only, const fs::path&,
                                                const std::function<bool()>& check) {
    const ReadOnlyAccess access(read_only);
    if (!access.enforced())
        return std::nullopt;
    return check();
}

} // namespace test_support
