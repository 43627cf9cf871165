// ombrix-make-images: generates the show's three pictures as PCX files.
#include <chrono>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/files.h"
#include "make_images/show_images.h"

namespace {

constexpr const char* kUsage =
    "usage: ombrix-make-images OUTPUT_DIR\n"
    "       ombrix-make-images --help | --version\n"
    "\n"
    "Generates the pictures the show embeds and writes them to OUTPUT_DIR:\n"
    "  image-a.pcx      first panorama, 10191 x 539, 10192 bytes per line\n"
    "  image-b.pcx      second panorama, 10193 x 539, 10194 bytes per line, samples 0 to 110\n"
    "  digit-strip.pcx  the ten digit glyphs, 512 x 32\n"
    "The output is the same on every run. OUTPUT_DIR must exist.\n";

// One picture to make. Its own thread calls make and fills data, or error if that throws; the main
// thread reads both only after joining.
struct Job {
    const char* file;
    std::function<std::vector<uint8_t>()> make;
    std::vector<uint8_t> data;
    std::string error;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && std::string(argv[1]) == "--version") {
        std::printf("ombrix-make-images %s\n", OMBRIX_VERSION);
        return 0;
    }
    // A leading '-' is taken for a mistyped option; a directory with such a name can be given as
    // ./-name.
    if (argc != 2 || argv[1][0] == '-') {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string directory = argv[1];
    const auto start = std::chrono::steady_clock::now();

    // All jobs are added before the first thread starts. The threads hold references to the
    // elements, and a later push_back could move them.
    std::vector<Job> jobs;
    jobs.push_back({"image-a.pcx", make_image_a_pcx, {}, {}});
    jobs.push_back({"image-b.pcx", make_image_b_pcx, {}, {}});
    jobs.push_back({"digit-strip.pcx", make_digit_strip_pcx, {}, {}});
    std::vector<std::thread> threads;
    for (Job& job : jobs) {
        threads.emplace_back([&job] {
            // An exception that leaves a thread's function ends the whole program, so its text is
            // kept for the main thread to report.
            try {
                job.data = job.make();
            } catch (const std::exception& e) {
                job.error = e.what();
            }
        });
    }
    // After the joins the results can be read without a lock. Every thread must be joined before
    // the vector goes away, as destroying a joinable std::thread terminates the program.
    for (std::thread& thread : threads) {
        thread.join();
    }
    try {
        for (const Job& job : jobs) {
            // An empty error means success. The first failed job ends the loop, but pictures
            // written before it stay in the directory.
            if (!job.error.empty()) {
                throw std::runtime_error(std::string(job.file) + ": " + job.error);
            }
            write_file(directory + "/" + job.file, job.data);
            std::printf("ombrix-make-images: %s, %zu bytes\n", job.file, job.data.size());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ombrix-make-images: %s\n", e.what());
        return 1;
    }
    // Covers both making and writing the pictures; steady_clock is not affected when the system
    // time is set.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("ombrix-make-images: done in %.1f s\n", seconds);
    return 0;
}
