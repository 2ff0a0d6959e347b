#pragma once

#include <chrono>

// The waits of a run. The program keeps these; tests shorten them.

namespace harvest {

// A run's waits, kept in double precision as the timed waits compute them.
using Millis = std::chrono::duration<double, std::milli>;

struct RunSettings {
    Millis row_pause{1000}; // after each added row
    Millis end_wait{5000};  // after the last keyword of a run
    // The pause before the next request after a blocked page: the first, doubling with
    // each further blocked page until a page with entries, up to the longest.
    Millis first_back_off{300000};
    Millis longest_back_off{3600000};
    // After a blocked page, keep an interval between the starts of page requests; off, the
    // back-off alone slows the run (the pacing benchmark's baseline).
    bool learn_pace = true;
};

} // namespace harvest
