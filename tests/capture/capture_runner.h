// Running ombrix-capture from tests and reading what it wrote.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace capture_test {

struct RunResult {
    int status = -1;
    std::string output;  // stdout
    std::string errors;  // stderr
};

// Runs the tool in the current folder; environment: "NAME=value" entries
// put before it.
RunResult run_capture(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {});

// An empty folder for one test's files.
std::string fresh_folder(const std::string& name);

struct TraceLine {
    std::string call;
    bool has_ret = false;
    int64_t ret = 0;
    int64_t frame = -1;  // presents
    std::string file;  // presents
    std::string key;  // key polls
    bool restart = false;  // BASS_ChannelPlay
};

std::vector<TraceLine> read_trace(const std::string& path);

// Runs a command line through the shell; its standard output.
std::string shell_output(const std::string& command);

}  // namespace capture_test
