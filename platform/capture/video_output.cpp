// Frames as a video: raw RGB frames piped to ffmpeg while the show runs,
// then the sound that played muxed in beside them. H.264 and AAC, or with
// lossless FFV1 (RGB, every pixel kept) and FLAC.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/capture/audio_recorder.h"
#include "platform/capture/frame_output.h"

// POSIX leaves this declaration to the program; it is passed on so that ffmpeg inherits our
// environment.
extern char** environ;

namespace capture {

namespace {

// The full path of a program found on PATH, or empty.
std::string find_on_path(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The equality lets an empty entry at the end count too: "/bin:" gives "/bin" and then the
    // current folder.
    while (start <= folders.size()) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        const std::string folder = folders.substr(start, end - start);
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + program;
        struct stat info;
        // A folder can also carry the execute permission, so only regular files are accepted.
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return "";
}

// ffmpeg running beside the show, its standard input a pipe from us.
class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() { wait(); }

    // Starts the program (arguments[0] is its path); false with errno set.
    bool start(const std::vector<std::string>& arguments)
    {
        std::vector<char*> argv;
        for (const std::string& argument : arguments) {
            // The pointers refer to the caller's strings, which outlive the spawn call;
            // posix_spawn wants them as char* but does not change them.
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        int pipe_ends[2] = {-1, -1};
        // Close-on-exec keeps the child from inheriting the writing end. With a copy of that end
        // open, it would never see its own input finish. The dup2 below makes a standard input
        // without the flag, so that one survives.
        if (pipe2(pipe_ends, O_CLOEXEC) != 0) {
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], STDIN_FILENO);
        const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The child has its own copy. Dropping ours leaves the pipe without a reader once the
        // child is gone.
        close(pipe_ends[0]);
        if (spawned != 0) {
            // The spawn call returns its error instead of setting errno, so it is stored there
            // after close, which could change it. The -1 tells wait() that there is no child.
            pid_ = -1;
            close(pipe_ends[1]);
            errno = spawned;
            return false;
        }
        input_ = fdopen(pipe_ends[1], "wb");
        return true;
    }

    // Its standard input, while open.
    FILE* input() const { return input_; }

    // Closes its input and waits; true when it exited with status 0.
    bool wait()
    {
        // The input must be closed before waiting: the child reads until its input ends, and both
        // sides would otherwise wait for each other.
        if (input_ != nullptr) {
            std::fclose(input_);
            input_ = nullptr;
        }
        // No child, or one already waited for: a second call returns false even if the first
        // returned true.
        if (pid_ < 0) {
            return false;
        }
        int status = 0;
        // A signal can interrupt the wait while the child still runs, so it is taken up again.
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t pid_ = -1;
    FILE* input_ = nullptr;
};

// Used in the order open(), write() for each frame, finish(). The encoder starts with the first
// frame, since its size has to be on ffmpeg's command line. Picture and sound go to two work
// files, and finish() joins them into the file asked for with a second ffmpeg.
class VideoOutput final : public FrameOutput {
public:
    VideoOutput(std::string path, int fps, bool lossless) : path_(std::move(path)), fps_(fps), lossless_(lossless) {}

    ~VideoOutput() override { remove_work_files(); }

    bool open() override
    {
        ffmpeg_ = find_on_path("ffmpeg");
        if (ffmpeg_.empty()) {
            return fail("ffmpeg is needed to write " + path_ + " (Debian package ffmpeg); write PNG frames "
                        "with --out DIR instead",
                        kStatusUnavailable);
        }
        // The work files lie beside the video, so that a folder that cannot
        // take the video fails now rather than at the end.
        const std::filesystem::path target(path_);
        const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
        std::string hidden_name = ".";
        // The process id keeps two runs with the same target apart: "out/a.mp4" in process 123
        // gives "out/.a.mp4.123.video.mkv".
        hidden_name.append(target.filename().string()).append(".").append(std::to_string(getpid()));
        const std::string stem = (folder / hidden_name).string();
        video_work_ = stem + ".video.mkv";
        audio_work_ = stem + ".sound.raw";
        if (!audio_.open(audio_work_)) {
            return fail("cannot write beside " + path_ + ": " + std::strerror(errno), kStatusCannotCreate);
        }
        return true;
    }

    bool write(const RgbImage& image, int64_t, int64_t slot) override
    {
        if (!encoder_started_ && !start_encoder(image)) {
            return false;
        }
        // Raw frames carry no size of their own, so one of another size would shift all that
        // follow it in the pipe.
        if (image.width != width_ || image.height != height_) {
            return fail("the picture changed size during the video", kStatusSoftware);
        }
        // The video has a fixed rate, so skipped slots are filled with the previous picture. With
        // 3 frames written and slot 5 asked for, slots 3 and 4 repeat the last one and the new
        // picture becomes slot 5. A slot already passed adds no repeats, and the picture is simply
        // appended.
        while (written_ < slot) {
            if (!put(last_)) {
                return false;
            }
        }
        last_ = image.rgb;
        return put(last_);
    }

    std::string file_name(int64_t) const override { return path_; }

    bool finish() override
    {
        if (!encoder_started_) {
            return fail("no frame was written, so there is no video", kStatusSoftware);
        }
        // Comes before the muxing, because the video work file is complete only when the encoder
        // has exited.
        if (!encoder_.wait()) {
            return fail("ffmpeg could not encode the frames", kStatusSoftware);
        }
        // The sound's length follows from the frames written, rounded to the nearest sample: at
        // 44100 samples a second, one frame at 24 fps is 1837.5, made 1838. fps_ must not be zero.
        const int64_t sound_frames = (written_ * AudioRecorder::kSampleRate + fps_ / 2) / fps_;
        if (!audio_.finish(sound_frames)) {
            return fail("cannot write the sound beside " + path_, kStatusCannotCreate);
        }
        // The sound file is raw and has no header, so its format, rate and channels stand before
        // its -i and must match what the recorder wrote. The video stream is copied without
        // encoding it again.
        std::vector<std::string> mux = {ffmpeg_, "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
                                        "-i", video_work_, "-f", "s16le", "-ar", "44100", "-ac", "2",
                                        "-i", audio_work_, "-map", "0:v", "-map", "1:a", "-c:v", "copy"};
        if (lossless_) {
            mux.insert(mux.end(), {"-c:a", "flac"});
        } else {
            mux.insert(mux.end(), {"-c:a", "aac", "-b:a", "192k"});
        }
        // Moves the MP4 index to the front, so that playback can begin before the whole file has
        // arrived.
        if (path_.ends_with(".mp4") || path_.ends_with(".MP4")) {
            mux.insert(mux.end(), {"-movflags", "+faststart"});
        }
        mux.push_back(path_);
        ChildProcess muxer;
        // wait() also closes the pipe made for the muxer's input, which it does not use.
        if (!muxer.start(mux) || !muxer.wait()) {
            return fail("ffmpeg could not put the video and its sound into " + path_, kStatusSoftware);
        }
        remove_work_files();
        return true;
    }

    // Still owned by this object; the pointer must not outlive it.
    AudioRecorder* audio() override { return &audio_; }

private:
    bool start_encoder(const RgbImage& image)
    {
        width_ = image.width;
        height_ = image.height;
        // The options before -i describe the raw input, and the "-" after it makes ffmpeg read the
        // pipe.
        std::vector<std::string> encode = {
            ffmpeg_, "-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo", "-pixel_format", "rgb24",
            "-video_size", std::to_string(width_) + "x" + std::to_string(height_), "-framerate",
            std::to_string(fps_), "-i", "-"};
        if (lossless_) {
            // Every pixel as it was: FFV1 on planar RGB, each frame on its
            // own, in slices that the encoder's threads share.
            encode.insert(encode.end(), {"-c:v", "ffv1", "-level", "3", "-g", "1", "-slices", "4", "-slicecrc",
                                         "1", "-pix_fmt", "gbrp"});
        } else {
            // yuv420p keeps one colour sample for every four pixels, so this branch loses detail
            // even apart from the compression.
            encode.insert(encode.end(),
                          {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p"});
        }
        // passthrough stops ffmpeg from dropping or doubling frames; write() has already filled
        // the gaps.
        encode.insert(encode.end(), {"-fps_mode", "passthrough", "-f", "matroska", video_work_});
        if (!encoder_.start(encode)) {
            return fail("cannot start " + ffmpeg_ + ": " + std::strerror(errno), kStatusUnavailable);
        }
        encoder_started_ = true;
        return true;
    }

    bool put(const std::vector<uint8_t>& rgb)
    {
        if (std::fwrite(rgb.data(), 1, rgb.size(), encoder_.input()) != rgb.size()) {
            return fail("ffmpeg stopped taking frames", kStatusSoftware);
        }
        // Repeats count as well, so written_ is both the next free slot and the video's length in
        // frames.
        ++written_;
        return true;
    }

    void remove_work_files()
    {
        // A work file may never have been made or may be gone already, so errors do not matter
        // here. Empty names mean that open() did not get as far as choosing them.
        std::error_code ignored;
        if (!video_work_.empty()) {
            std::filesystem::remove(video_work_, ignored);
        }
        if (!audio_work_.empty()) {
            std::filesystem::remove(audio_work_, ignored);
        }
    }

    std::string path_;
    int fps_;
    bool lossless_;
    std::string ffmpeg_;
    std::string video_work_;
    std::string audio_work_;
    ChildProcess encoder_;
    bool encoder_started_ = false;
    AudioRecorder audio_;
    int width_ = 0;
    int height_ = 0;
    int64_t written_ = 0;
    std::vector<uint8_t> last_;
};

}  // namespace

// Nothing is looked up or created until open() is called on the result.
std::unique_ptr<FrameOutput> make_video_output(const std::string& path, int fps, bool lossless)
{
    return std::make_unique<VideoOutput>(path, fps, lossless);
}

}  // namespace capture
