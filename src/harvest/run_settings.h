#pragma once

// The waits of a run. The program keeps these; tests shorten them.

namespace harvest {

struct RunSettings {
    double row_pause_ms = 1000; // after each added row
    double end_wait_ms = 5000;  // after the last keyword of a run
    // The pause before the next request after a blocked page: the first, doubling with
    // each further blocked page until a page with entries, up to the longest.
    double first_back_off_ms = 300000;
    double longest_back_off_ms = 3600000;
    // After a blocked page, keep an interval between the starts of page requests; off, the
    // back-off alone slows the run (the pacing benchmark's baseline).
    bool learn_pace = true;
};

} // namespace harvest
