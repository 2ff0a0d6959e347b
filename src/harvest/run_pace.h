#pragma once

// When a run makes its page requests: the wait after a page the engine blocked (back-off),
// and from the first blocked page of the program's session on, the interval the session's
// pace keeps between the starts of page requests. Used on the run's own thread.

#include <chrono>
#include <optional>
#include <stop_token>

#include "harvest/page_class.h"
#include "harvest/run_settings.h"
#include "harvest/run_state.h"
#include "harvest/session_pace.h"

namespace harvest {

class RunTally;

class RunPace {
public:
    // `session` may be null: the run keeps a pace of its own. `tally` may be null: the
    // waits and the interval are not shown.
    RunPace(const RunSettings& settings, SessionPace* session, RunTally* tally = nullptr);
    ~RunPace();
    RunPace(const RunPace&) = delete;
    RunPace& operator=(const RunPace&) = delete;

    // Before each page request. After a blocked page this waits (back-off); then it waits
    // out the interval since the last request's start. Either wait ends at once when the
    // run is stopped or ends for good, and so do the run's requests. False when the run's
    // requests end: a stopped run that has to wait, or a run that ends, waits no further.
    bool before_request(const SharedRunState& run_state, const std::stop_token& stop);
    // The page requested last came back as `page_class`.
    void page_fetched(PageClass page_class);
    // True once before_request has said no: no further page or keyword is requested.
    bool requests_ended() const { return requests_ended_; }

    // The wait the next blocked page brings.
    Millis next_back_off() const;

private:
    using Clock = SessionPace::Clock;

    bool back_off(const SharedRunState& run_state, const std::stop_token& stop);
    bool keep_interval(const SharedRunState& run_state, const std::stop_token& stop);
    void show_wait(int seconds);
    void show_interval();

    RunSettings settings_;
    std::optional<SessionPace> own_session_;
    SessionPace& session_;
    RunTally* tally_;
    Millis back_off_{0}; // the last wait of the current row of blocked pages; 0: none
    bool blocked_last_ = false;
    bool requests_ended_ = false;
    Clock::time_point request_start_{};
};

} // namespace harvest
