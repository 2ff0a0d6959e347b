// CPU time the whole process spends while timed_fetch waits on a service that accepts the
// connection and never answers: the waiting thread (with and without an event loop) and
// the worker's transfer together. Goal: at most 2% of one core.

#include <QCoreApplication>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "web/timed_fetch.h"

namespace {

constexpr int WAIT_SECONDS = 3;

// Listens without ever accepting: the kernel completes the connection, the request goes
// out, and no answer ever comes.
class SilentListener {
public:
    SilentListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd_, 16) != 0)
            throw std::runtime_error("bind/listen");
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~SilentListener() { ::close(fd_); }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/su?wd=%61"; }

private:
    int fd_ = -1;
    int port_ = 0;
};

double process_cpu_seconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void measure(benchmark::State& state, bool on_ui_thread) {
    SilentListener service;
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        std::string url = service.url();
        const double cpu_before = process_cpu_seconds();
        const auto start = std::chrono::steady_clock::now();
        std::string result;
        if (on_ui_thread)
            result = web::timed_fetch(url, 0, {}, {}, {}, {}, WAIT_SECONDS);
        else
            std::thread([&] { result = web::timed_fetch(url, 0, {}, {}, {}, {}, WAIT_SECONDS); }).join();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += process_cpu_seconds() - cpu_before;
        benchmark::DoNotOptimize(result);
    }
    state.counters["cpu_percent_of_core"] = wall > 0 ? 100 * cpu / wall : 0;
    state.counters["cpu_ms"] = 1000 * cpu / static_cast<double>(state.iterations());
}

void BM_TimedFetchWaitOnUiThread(benchmark::State& state) {
    measure(state, true);
}
void BM_TimedFetchWaitOffUiThread(benchmark::State& state) {
    measure(state, false);
}

BENCHMARK(BM_TimedFetchWaitOnUiThread)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TimedFetchWaitOffUiThread)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // The event-loop wait needs the application object on this thread.
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
