/*
 * Starts a program with posix_spawn, sending its standard output and error to one truncated file,
 * and keeps its process id. send delivers a signal to it, and wait polls waitpid without blocking
 * until the child ends or the time runs out. Once the child is reaped or never started, the id is
 * -1 and later sends and waits do nothing; the destructor kills and reaps a child still running.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

// Passed to posix_spawn so the child gets the test's environment.
extern char** environ;

namespace test_support {

bool ChildProcess::available() {
    return true;
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& output_file) {
    std::vector<std::string> all{program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    // The pointers lead into all's strings, which must live until posix_spawn returns.
    std::vector<char*> argv;
    for (std::string& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Standard error is pointed at the file just opened as standard output.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    // posix_spawn takes the program's path as given, without searching PATH; when it fails, the id
    // stays -1.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0)
        id_ = pid;
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() {
    // wait(0) checks once; only a child still running is killed and then waited for.
    if (id_ > 0 && !wait(0)) {
        ::kill(static_cast<pid_t>(id_), SIGKILL);
        wait(10);
    }
}

void ChildProcess::send(Stop stop) {
    const int signal = stop == Stop::interrupt ? SIGINT : stop == Stop::terminate ? SIGTERM : SIGKILL;
    if (id_ > 0)
        ::kill(static_cast<pid_t>(id_), signal);
}

std::optional<int> ChildProcess::wait(int seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (id_ > 0) {
        int status = 0;
        const pid_t done = ::waitpid(static_cast<pid_t>(id_), &status, WNOHANG);
        if (done == static_cast<pid_t>(id_)) {
            id_ = -1;
            // An exit code, or the signal negated: a child ended by SIGKILL gives -9.
            return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        }
        if (std::chrono::steady_clock::now() >= until)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}

} // namespace test_support
