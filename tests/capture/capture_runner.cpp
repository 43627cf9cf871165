/*
 * Runs the capture program through the shell and turns what it leaves behind into values a test
 * can check. A run sends both output streams to files, then reads them back into the result with
 * the exit status. Trace files are read line by line, with fields found by plain text search and
 * not by a JSON parser. Runs and test folders share one work folder, fixed at build time.
 */
#include "capture_runner.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace capture_test {

namespace {

// Wraps text in single quotes so the shell takes it literally. A quote inside closes the string,
// adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& text)
{
    std::string result = "'";
    for (const char c : text) {
        if (c == '\'') {
            result += "'\\''";
        } else {
            result += c;
        }
    }
    return result + "'";
}

// A file that cannot be opened reads as empty text, so callers cannot tell it from an empty file.
std::string read_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text of "name":"value", or empty.
std::string string_field(const std::string& line, const std::string& name)
{
    const std::string key = "\"" + name + "\":\"";
    const size_t at = line.find(key);
    if (at == std::string::npos) {
        return "";
    }
    // The value runs from just after the opening quote up to the next quote.
    const size_t start = at + key.size();
    return line.substr(start, line.find('"', start) - start);
}

// Leaves value untouched when the name is missing, so the caller's default stands. strtoll stops
// at the first character that is no digit, such as the comma after the number.
bool number_field(const std::string& line, const std::string& name, int64_t& value)
{
    const std::string key = "\"" + name + "\":";
    const size_t at = line.find(key);
    if (at == std::string::npos) {
        return false;
    }
    value = std::strtoll(line.c_str() + at + key.size(), nullptr, 10);
    return true;
}

}  // namespace

RunResult run_capture(const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
{
    // Counts the runs within this process; together with the process id it keeps one run's stream
    // files from overwriting another's.
    static int run_number = 0;
    const std::string folder = std::string(CAPTURE_WORK_FOLDER) + "/streams";
    std::filesystem::create_directories(folder);
    // Tests may run side by side, each in a process of its own.
    const std::string stem = folder + "/" + std::to_string(getpid()) + "-" + std::to_string(++run_number);
    const std::string out_path = stem + ".out";
    const std::string error_path = stem + ".err";

    std::string command;
    // Going through env lets each NAME=value entry be quoted whole; the shell would not take a
    // word with a quoted name as an assignment.
    if (!environment.empty()) {
        command += "env";
        for (const std::string& entry : environment) {
            command.append(" ").append(quoted(entry));
        }
        command += " ";
    }
    command += quoted(CAPTURE_EXECUTABLE);
    for (const std::string& argument : arguments) {
        command.append(" ").append(quoted(argument));
    }
    // With standard input from /dev/null, a read from it ends at once and does not wait on a
    // terminal.
    command += " >" + quoted(out_path) + " 2>" + quoted(error_path) + " </dev/null";
    const int raw = std::system(command.c_str());

    RunResult result;
    // This is the shell's own exit status; -1 means that it did not exit normally or that system()
    // itself failed.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.output = read_text(out_path);
    result.errors = read_text(error_path);
    return result;
}

// Deletes whatever an earlier call with the same name left, so two tests that use one name would
// remove each other's files.
std::string fresh_folder(const std::string& name)
{
    const std::string folder = std::string(CAPTURE_WORK_FOLDER) + "/" + name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

std::vector<TraceLine> read_trace(const std::string& path)
{
    std::vector<TraceLine> lines;
    std::ifstream in(path);
    for (std::string text; std::getline(in, text);) {
        TraceLine line;
        line.call = string_field(text, "call");
        // has_ret tells a recorded 0 from a line without the field; frame has no such flag and
        // stays at -1.
        line.has_ret = number_field(text, "ret", line.ret);
        number_field(text, "frame", line.frame);
        line.file = string_field(text, "file");
        line.key = string_field(text, "key");
        line.restart = text.find("\"restart\":true") != std::string::npos;
        lines.push_back(line);
    }
    return lines;
}

// Standard error is not collected and the exit status is dropped; a pipe that fails to open gives
// empty text.
std::string shell_output(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        output.append(buffer, got);
    }
    pclose(pipe);
    return output;
}

}  // namespace capture_test
