#include "support/read_only_folder.h"

#include <cstdlib>

#include <sys/wait.h>
#include <unistd.h>

namespace test_support {

namespace fs = std::filesystem;

std::optional<bool> check_with_read_only_folder(const fs::path& root, const fs::path& read_only,
                                                const fs::path& writable, const std::function<bool()>& check) {
    if (::geteuid() != 0) {
        fs::permissions(read_only, fs::perms::owner_read | fs::perms::owner_exec);
        const bool answer = check();
        fs::permissions(read_only, fs::perms::owner_all);
        return answer;
    }
    // Root may write anywhere: the check is made by a child that has become "nobody",
    // on a folder only root may write and on one anybody may.
    fs::permissions(root, fs::perms::all & ~fs::perms::group_write & ~fs::perms::others_write);
    fs::permissions(read_only, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(writable, fs::perms::all);
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        const bool as_nobody = ::setgid(65534) == 0 && ::setuid(65534) == 0;
        std::_Exit(as_nobody && check() ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace test_support
