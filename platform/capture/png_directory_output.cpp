// Frames as DIR/frame-NNNNNN.png, encoded and written by a small pool of
// threads while the show computes the next frames. Each file's bytes depend
// on its picture alone, so the order the threads finish in does not show.
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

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

// Writes the whole file under a hidden name beside it, then renames it into
// place: a frame that cannot be written completely leaves no file behind.
bool write_whole_file(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error)
{
    const std::filesystem::path target(path);
    std::string hidden_name = ".";
    hidden_name.append(target.filename().string()).append(".partial");
    const std::string partial = (target.parent_path() / hidden_name).string();
    FILE* file = std::fopen(partial.c_str(), "wb");
    if (file == nullptr) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int write_errno = errno;
    const bool closed = std::fclose(file) == 0;
    const int close_errno = errno;
    if (!written || !closed) {
        error = "cannot write " + path + ": " + std::strerror(written ? close_errno : write_errno);
        std::remove(partial.c_str());
        return false;
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

class PngDirectoryOutput final : public FrameOutput {
public:
    explicit PngDirectoryOutput(std::string directory) : directory_(std::move(directory)) {}

    ~PngDirectoryOutput() override { stop_threads(); }

    bool open() override
    {
        std::error_code error;
        std::filesystem::create_directories(directory_, error);
        if (error || !std::filesystem::is_directory(directory_)) {
            return fail("cannot make the folder " + directory_ + ": " +
                            (error ? error.message() : std::string("a file of that name is in the way")),
                        kStatusCannotCreate);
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
            const bool written = compressed && write_whole_file(job->path, png, error);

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
