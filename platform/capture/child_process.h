// Starting ffmpeg and feeding it through its standard input.
#pragma once

#include <cstdio>
#include <string>
#include <sys/types.h>
#include <vector>

namespace capture {

// The full path of a program found on PATH, or empty.
std::string find_on_path(const std::string& program);

class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    // Starts the program; with_input gives it a pipe as standard input.
    bool start(const std::vector<std::string>& arguments, bool with_input);
    // Its standard input, while open.
    FILE* input() const { return input_; }
    // Closes its input and waits; true when it exited with status 0.
    bool wait();

private:
    pid_t pid_ = -1;
    FILE* input_ = nullptr;
};

}  // namespace capture
