/*
 * Finds a program on PATH and runs it as a child whose standard input is a pipe or /dev/null. The
 * caller writes to input() after start() and then calls wait(), which closes the pipe first so
 * that the child sees the end of its input and can exit. The destructor waits too, so it can block
 * until the child ends.
 */
#include "platform/capture/child_process.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace capture {

std::string find_on_path(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        // find() gives npos after the last colon, which min() cuts to the length. For "/a:/b"
        // start runs 0, 3, 6, and 6 is past the length 5.
        const size_t end = std::min(folders.find(':', start), folders.size());
        const std::string folder = folders.substr(start, end - start);
        // An empty entry in PATH stands for the current directory.
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + program;
        struct stat info;
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return "";
}

ChildProcess::~ChildProcess()
{
    wait();
}

bool ChildProcess::start(const std::vector<std::string>& arguments, bool with_input)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    int pipe_ends[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (with_input) {
        // Close-on-exec keeps the write end out of other children, where it would hold back the
        // end of input.
        if (pipe2(pipe_ends, O_CLOEXEC) != 0) {
            posix_spawn_file_actions_destroy(&actions);
            return false;
        }
        posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], STDIN_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
        posix_spawn_file_actions_addclose(&actions, pipe_ends[1]);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (with_input) {
        // With no read end left in this process, a write after the child has died fails instead of
        // blocking on a full pipe.
        close(pipe_ends[0]);
    }
    if (spawned != 0) {
        // The pid is not meaningful after a failed spawn; -1 makes wait() skip it.
        pid_ = -1;
        if (with_input) {
            close(pipe_ends[1]);
        }
        return false;
    }
    if (with_input) {
        input_ = fdopen(pipe_ends[1], "wb");
    }
    return true;
}

bool ChildProcess::wait()
{
    if (input_ != nullptr) {
        std::fclose(input_);
        input_ = nullptr;
    }
    if (pid_ < 0) {
        return false;
    }
    int status = 0;
    // A signal can interrupt the wait, which is then taken up again.
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace capture
