// What makes one run's figures comparable with another's: the compiler and
// its flags, the row loops the processor got, the processor and its caches,
// the page sizes on offer and how busy the machine was.
#pragma once

#include <chrono>
#include <ctime>
#include <string>
#include <vector>

class RunFacts {
public:
    // Notes the machine's load and the clocks as the run starts.
    RunFacts();

    // Everything above, with the levels of row loops that ran, the load now
    // and the share of a core this process had since the start.
    void print(const std::vector<std::string>& levels) const;

private:
    std::string load_at_start_;
    std::clock_t processor_at_start_;
    std::chrono::steady_clock::time_point wall_at_start_;
};
