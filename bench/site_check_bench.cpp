// The site check's throughput and memory against loopback sites served by a child process
// (so that its memory and CPU are not the check's): every site is a port of its own on
// one of 64 hosts (127.0.0.10 and up), and answers a 10 KB home page.
//
// - BM_CheckSites: 10,000 sites, each answering after 100 ms, concurrency 64. One
//   connection at a time to a host makes the ideal 64 × 10 = 640 sites a second; the
//   goal is at least 0.8 of it.
// - BM_CurlParallel: the same list through `curl --parallel --parallel-max 64` in the same
//   run; the goal is the check at least as fast (ratio ≥ 1.0).
// - BM_CheckManySites: 100,000 sites answering at once, concurrency 64; the goal is the
//   process's peak resident memory at most 200 MB.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <algorithm>
#include <map>
#include <queue>
#include <string>
#include <vector>

#include "bench_support.h"
#include "site_check/site_checker.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int HOSTS = 64;
constexpr int CONCURRENCY = 64;
constexpr double IDEAL_PER_SECOND = HOSTS * 10.0; // 100 ms an answer, one at a time a host

std::string home_page() {
    std::string page = "<html><head><meta charset=utf-8><title>&lt;b&gt;站点&lt;/b&gt;</title>"
                       "<meta name=generator content=\"WordPress 6.4\"></head><body>";
    while (page.size() < 10 * 1024)
        page += "<p>Lorem ipsum dolor sit amet, consectetur adipiscing elit.</p>\n";
    return page + "<footer>京ICP备12345678号-1</footer></body></html>";
}

void more_files() {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

// Child processes serving `sites` sites (round robin over the hosts), each on a port of
// its own, every answer after `delay`. Their addresses come back through pipes.
class LoopbackSites {
public:
    LoopbackSites(int sites, std::chrono::milliseconds delay) {
        // A process holds a limited number of files: the sites are shared among children.
        for (int from = 0; from < sites; from += SITES_PER_CHILD) {
            int addresses_pipe[2];
            if (pipe(addresses_pipe) != 0)
                std::abort();
            const pid_t child = fork();
            if (child == 0) {
                close(addresses_pipe[0]);
                serve(from, std::min(sites, from + SITES_PER_CHILD), delay, addresses_pipe[1]);
                _exit(0);
            }
            children_.push_back(child);
            close(addresses_pipe[1]);
            std::string text;
            char buffer[65536];
            for (ssize_t n; (n = read(addresses_pipe[0], buffer, sizeof buffer)) > 0;)
                text.append(buffer, static_cast<std::size_t>(n));
            close(addresses_pipe[0]);
            for (std::size_t at = 0; at < text.size();) {
                const std::size_t end = text.find('\n', at);
                addresses_.push_back(text.substr(at, end - at));
                at = end + 1;
            }
        }
    }
    ~LoopbackSites() {
        for (const pid_t child : children_) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
    }
    const std::vector<std::string>& addresses() const { return addresses_; }

private:
    static constexpr int SITES_PER_CHILD = 15'000;

    // Serves sites [from, to).
    static void serve(int from, int to, std::chrono::milliseconds delay, int addresses_out) {
        more_files();
        const std::string page = home_page();
        // Each site is checked once, so the answer closes its connection: the closing side
        // keeps the port a while (TIME_WAIT), and that is better the server's side than the
        // check's, whose ephemeral ports a long list would otherwise use up.
        const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                                   std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n" + page;
        const int poller = epoll_create1(0);
        std::map<int, bool> listeners;
        std::string addresses;
        for (int i = from; i < to; ++i) {
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK - 1 + 10 + static_cast<unsigned>(i % HOSTS));
            socklen_t length = sizeof address;
            if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd, 16) != 0)
                _exit(1);
            getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
            char host[32];
            inet_ntop(AF_INET, &address.sin_addr, host, sizeof host);
            addresses += std::string("http://") + host + ":" + std::to_string(ntohs(address.sin_port)) + "/\n";
            epoll_event event{EPOLLIN, {.fd = fd}};
            epoll_ctl(poller, EPOLL_CTL_ADD, fd, &event);
            listeners[fd] = true;
        }
        for (std::size_t at = 0; at < addresses.size();) {
            const ssize_t n = write(addresses_out, addresses.data() + at, addresses.size() - at);
            if (n <= 0)
                _exit(1);
            at += static_cast<std::size_t>(n);
        }
        close(addresses_out);
        std::map<int, std::string> requests;
        using Due = std::pair<Clock::time_point, int>;
        std::priority_queue<Due, std::vector<Due>, std::greater<>> due;
        epoll_event events[256];
        for (;;) {
            int wait_ms = -1;
            if (!due.empty())
                wait_ms = static_cast<int>(std::max<long long>(
                    0, std::chrono::duration_cast<std::chrono::milliseconds>(due.top().first - Clock::now()).count()));
            const int ready = epoll_wait(poller, events, 256, wait_ms);
            for (int e = 0; e < ready; ++e) {
                const int fd = events[e].data.fd;
                if (listeners.count(fd)) {
                    for (int client; (client = accept4(fd, nullptr, nullptr, SOCK_NONBLOCK)) >= 0;) {
                        epoll_event event{EPOLLIN, {.fd = client}};
                        epoll_ctl(poller, EPOLL_CTL_ADD, client, &event);
                    }
                    continue;
                }
                char buffer[8192];
                const ssize_t n = read(fd, buffer, sizeof buffer);
                if (n <= 0) {
                    requests.erase(fd);
                    close(fd);
                    continue;
                }
                std::string& request = requests[fd];
                request.append(buffer, static_cast<std::size_t>(n));
                if (request.find("\r\n\r\n") != std::string::npos) {
                    request.clear();
                    due.emplace(Clock::now() + delay, fd);
                }
            }
            while (!due.empty() && due.top().first <= Clock::now()) {
                const int fd = due.top().second;
                due.pop();
                // Small enough for the socket's buffer: one write, then the orderly close.
                (void)!write(fd, answer.data(), answer.size());
                requests.erase(fd);
                close(fd);
            }
        }
    }

    std::vector<pid_t> children_;
    std::vector<std::string> addresses_;
};

std::size_t check(const std::vector<std::string>& addresses) {
    site_check::CheckSettings settings;
    settings.concurrency = CONCURRENCY;
    site_check::SiteChecker checker(settings);
    std::size_t answered = 0;
    checker.run(addresses, [&](std::size_t, const site_check::SiteCheck& result) {
        answered += result.status_code == 200 && result.program == "WordPress 6.4" ? 1 : 0;
    });
    return answered;
}

void BM_CheckSites(benchmark::State& state) {
    const LoopbackSites sites(static_cast<int>(state.range(0)), std::chrono::milliseconds(100));
    std::size_t answered = 0;
    for (auto _ : state)
        answered = check(sites.addresses());
    const double per_second =
        static_cast<double>(sites.addresses().size()) * static_cast<double>(state.iterations());
    state.counters["sites_per_second"] = benchmark::Counter(per_second, benchmark::Counter::kIsRate);
    state.counters["answered"] = static_cast<double>(answered);
}

void BM_CurlParallel(benchmark::State& state) {
    const LoopbackSites sites(static_cast<int>(state.range(0)), std::chrono::milliseconds(100));
    const std::string config = "/tmp/siteharvest-bench-curl-" + std::to_string(getpid()) + ".txt";
    {
        std::ofstream out(config);
        for (const std::string& address : sites.addresses())
            out << "url = \"" << address << "\"\noutput = \"/dev/null\"\n";
    }
    const std::string command = "curl --parallel --parallel-max " + std::to_string(CONCURRENCY) +
                                " --noproxy '*' --silent --no-progress-meter -K " + config + " >/dev/null 2>&1";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("curl failed");
    std::remove(config.c_str());
    state.counters["sites_per_second"] = benchmark::Counter(
        static_cast<double>(sites.addresses().size()) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}

void BM_CheckManySites(benchmark::State& state) {
    const LoopbackSites sites(static_cast<int>(state.range(0)), std::chrono::milliseconds(0));
    std::size_t answered = 0;
    for (auto _ : state)
        answered = check(sites.addresses());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.counters["answered"] = static_cast<double>(answered);
    state.counters["sites_per_second"] = benchmark::Counter(
        static_cast<double>(sites.addresses().size()) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}

BENCHMARK(BM_CheckSites)->Arg(10'000)->Iterations(1)->Repetitions(3)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_CurlParallel)->Arg(10'000)->Iterations(1)->Repetitions(3)->UseRealTime()->Unit(benchmark::kSecond);
// Last, so that its peak is the process's own.
BENCHMARK(BM_CheckManySites)->Arg(100'000)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    more_files();
    benchmark::Initialize(&argc, argv);
    bench_support::MedianReporter reporter("sites_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double check_rate = reporter.counter["BM_CheckSites"];
    const double curl_rate = reporter.counter["BM_CurlParallel"];
    std::printf("Site check: %.0f sites a second against the ideal %.0f: ratio %.2f (goal >= 0.8)\n", check_rate,
                IDEAL_PER_SECOND, check_rate / IDEAL_PER_SECOND);
    if (curl_rate > 0)
        std::printf("Site check against curl --parallel: %.0f vs %.0f sites a second: ratio %.2f (goal >= 1.0)\n",
                    check_rate, curl_rate, check_rate / curl_rate);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("Site check of 100,000 sites: peak resident memory %.1f MiB (goal <= 200)\n",
                static_cast<double>(usage.ru_maxrss) / 1024.0);
    benchmark::Shutdown();
}
