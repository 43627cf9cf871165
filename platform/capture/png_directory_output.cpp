// Frames as DIR/frame-NNNNNN.png, encoded and written by a small pool of
// threads while the show computes the next frames. Each file's bytes depend
// on its picture alone, so the order the threads finish in does not show.
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/capture/whole_files.h"
#include "platform/capture/frame_output.h"
#include "platform/capture/png_encoder.h"

namespace capture {

namespace {

// Threads that encode; the show's own thread keeps computing meanwhile.
int encoder_threads()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(cores, 1u, 8u));
}

// A picture waiting for or being written. The buffers are kept from frame to
// frame, so after the first few frames nothing more is allocated for them.
struct Job {
    RgbImage image;
    std::string path;
    int64_t frame = 0;
};

class PngDirectoryOutput final : public FrameOutput {
public:
    explicit PngDirectoryOutput(std::string directory) : directory_(std::move(directory)) {}

    ~PngDirectoryOutput() override { stop_threads(); }

    bool open() override
    {
        if (std::string error; !make_folder(directory_, error)) {
            return fail(error, kStatusCannotCreate);
        }
        const int threads = encoder_threads();
        // One picture more than there are threads, so that the show can hand
        // over its next picture while every thread is busy.
        jobs_.resize(static_cast<size_t>(threads) + 1);
        for (Job& job : jobs_) {
            free_.push_back(&job);
        }
        for (int i = 0; i < threads; ++i) {
            threads_.emplace_back([this] { encode_and_write(); });
        }
        return true;
    }

    bool write(const RgbImage& image, int64_t frame, int64_t) override
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return !free_.empty() || failed_; });
        if (failed_) {
            return false;  // a thread's failure, in error()
        }
        Job* job = free_.back();
        free_.pop_back();
        lock.unlock();

        job->image.width = image.width;
        job->image.height = image.height;
        job->image.rgb.assign(image.rgb.begin(), image.rgb.end());
        job->frame = frame;
        job->path = (std::filesystem::path(directory_) / file_name(frame)).string();

        lock.lock();
        waiting_.push_back(job);
        changed_.notify_all();
        return true;
    }

    std::string file_name(int64_t frame) const override
    {
        char name[40];
        std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(frame));
        return name;
    }

    bool finish() override
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return (waiting_.empty() && free_.size() == jobs_.size()) || failed_; });
        const bool failed = failed_;
        lock.unlock();
        stop_threads();
        return !failed;
    }

private:
    void encode_and_write()
    {
        PngEncoder encoder;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return !waiting_.empty() || stopping_; });
            if (waiting_.empty()) {
                return;
            }
            Job* job = waiting_.front();
            waiting_.pop_front();
            lock.unlock();

            std::string error;
            const std::vector<uint8_t>& png = encoder.encode(job->image);
            const bool compressed = !png.empty();
            const bool written = compressed && write_whole_file(job->path, png.data(), png.size(), error);

            lock.lock();
            if (!written && !failed_) {
                // The first failure is the run's; the show's thread sees it at its next write.
                failed_ = true;
                if (compressed) {
                    fail(error, kStatusCannotCreate);
                } else {
                    fail("cannot compress frame " + std::to_string(job->frame), kStatusSoftware);
                }
            }
            free_.push_back(job);
            changed_.notify_all();
        }
    }

    void stop_threads()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
            if (failed_) {
                waiting_.clear();  // nothing more is written after a failure
            }
        }
        changed_.notify_all();
        for (std::thread& thread : threads_) {
            thread.join();
        }
        threads_.clear();
    }

    std::string directory_;
    std::vector<Job> jobs_;
    std::vector<std::thread> threads_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Job*> free_;
    std::deque<Job*> waiting_;
    bool stopping_ = false;
    bool failed_ = false;  // error() is set
};

}  // namespace

std::unique_ptr<FrameOutput> make_png_directory_output(const std::string& directory)
{
    return std::make_unique<PngDirectoryOutput>(directory);
}

}  // namespace capture
