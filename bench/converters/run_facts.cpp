/*
 * Gathers the circumstances of a benchmark run and prints them, so that its figures can be
 * compared with another run's. Constructing a RunFacts takes the load average and the processor
 * and wall clocks; print() reads them again and reports the differences, so the object has to
 * exist before the work it measures. The rest is read at print time from /proc, /sys and sysconf
 * through small helpers that return a placeholder when a file can't be read or a field isn't
 * found.
 */
#include "bench/converters/run_facts.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "show/rows/row_kernels.h"

namespace {

std::string first_line(const char* path)
{
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line.empty() ? "unknown" : line;
}

// A field of /proc/cpuinfo's first processor ("model name", "cpu family").
std::string processor_field(const std::string& name)
{
    std::ifstream file("/proc/cpuinfo");
    // The blank line that ends the first processor's block stops the search, so later processors
    // are not read.
    for (std::string line; std::getline(file, line) && !line.empty();) {
        const size_t colon = line.find(':');
        // Only blanks may stand between the name and the colon: "model" must not match the "model
        // name" line, where the next non-blank is an "n".
        if (colon != std::string::npos && line.compare(0, name.size(), name) == 0 &&
            line.find_first_not_of(" \t", name.size()) == colon) {
            return line.substr(line.find_first_not_of(' ', colon + 1));
        }
    }
    return "?";
}

// A "Name:   value" line of a /proc file, the value only.
std::string proc_value(const char* path, const std::string& name)
{
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        if (line.compare(0, name.size() + 1, name + ":") == 0) {
            return line.substr(line.find_first_not_of(" \t", name.size() + 1));
        }
    }
    return "?";
}

std::string size_of(long bytes)
{
    // sysconf gives -1 or 0 for a cache size it doesn't know.
    if (bytes <= 0) {
        return "?";
    }
    // The shifts round down: 49152 gives "48 KB", 1310720 gives "1 MB".
    return bytes >= (1L << 20) ? std::to_string(bytes >> 20) + " MB" : std::to_string(bytes >> 10) + " KB";
}

// A size as the kernel writes a cache's ("32768K") in the units of size_of.
std::string kernel_size(const std::string& text)
{
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // Text without a leading number, such as first_line's "unknown", is passed through as it is.
    if (end == text.c_str() || value <= 0) {
        return text;
    }
    // "32768K" becomes 33554432 bytes, hence "32 MB".
    return size_of(*end == 'K' ? value * 1024 : *end == 'M' ? value * 1024 * 1024 : value);
}

}  // namespace

RunFacts::RunFacts()
    : load_at_start_(first_line("/proc/loadavg")),
      processor_at_start_(std::clock()),
      wall_at_start_(std::chrono::steady_clock::now())
{
}

void RunFacts::print(const std::vector<std::string>& levels) const
{
    // std::clock counts the processor time of the whole process, so several busy threads can take
    // the percentage printed last above 100.
    const double processor_s = static_cast<double>(std::clock() - processor_at_start_) / CLOCKS_PER_SEC;
    const double wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_at_start_).count();
    std::printf("\ncompiler:   %s %s, %s build, flags %s\n", OMBRIX_COMPILER, OMBRIX_COMPILER_VERSION, OMBRIX_BUILD_TYPE,
                OMBRIX_BUILD_FLAGS);
    std::string ran;
    for (const std::string& level : levels) {
        ran += (ran.empty() ? "" : ", ") + level;
    }
    const RowKernels* const* runnable = runnable_row_kernels();
    // Stops on the last entry before the terminating null; the list must hold at least one.
    while (runnable[1] != nullptr) {
        ++runnable;
    }
    std::printf("row loops:  %s ran (the program's own on this processor: %s)\n", ran.c_str(),
                (*runnable)->instruction_set);
    std::printf("processor:  %s (family %s, model %s, stepping %s), %ld online\n", processor_field("model name").c_str(),
                processor_field("cpu family").c_str(), processor_field("model").c_str(),
                processor_field("stepping").c_str(), sysconf(_SC_NPROCESSORS_ONLN));
    // A virtual machine's processor may report the host's last-level cache;
    // the kernel's own figure is what this process shares.
    std::printf("caches:     L1d %s, L2 %s, L3 %s (as the processor reports them; the kernel: L3 %s)\n",
                size_of(sysconf(_SC_LEVEL1_DCACHE_SIZE)).c_str(), size_of(sysconf(_SC_LEVEL2_CACHE_SIZE)).c_str(),
                size_of(sysconf(_SC_LEVEL3_CACHE_SIZE)).c_str(),
                kernel_size(first_line("/sys/devices/system/cpu/cpu0/cache/index3/size")).c_str());
    std::printf("huge pages: %s; this process has %s in them\n",
                first_line("/sys/kernel/mm/transparent_hugepage/enabled").c_str(),
                proc_value("/proc/self/smaps_rollup", "AnonHugePages").c_str());
    std::printf("load:       %s at the start, %s at the end (1, 5, 15 min; running/all tasks)\n",
                load_at_start_.c_str(), first_line("/proc/loadavg").c_str());
    std::printf("this run:   %.1f s of processor time in %.1f s (%.0f %% of one core)\n", processor_s, wall_s,
                100.0 * processor_s / wall_s);
}
