// Frames as DIR/frame-NNNNNN.png.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/capture/frame_output.h"
#include "platform/capture/png_encoder.h"

namespace capture {

namespace {

class PngDirectoryOutput final : public FrameOutput {
public:
    explicit PngDirectoryOutput(std::string directory) : directory_(std::move(directory)) {}

    bool open() override
    {
        std::error_code error;
        std::filesystem::create_directories(directory_, error);
        if (error || !std::filesystem::is_directory(directory_)) {
            return fail("cannot make the folder " + directory_ + ": " +
                            (error ? error.message() : std::string("a file of that name is in the way")),
                        kStatusCannotCreate);
        }
        return true;
    }

    bool write(const RgbImage& image, int64_t frame, int64_t) override
    {
        const std::vector<uint8_t>& png = encoder_.encode(image);
        if (png.empty()) {
            return fail("cannot compress frame " + std::to_string(frame), kStatusSoftware);
        }
        const std::string path = (std::filesystem::path(directory_) / file_name(frame)).string();
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) {
            return fail("cannot write " + path + ": " + std::strerror(errno), kStatusCannotCreate);
        }
        const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
        const int write_errno = errno;
        if (std::fclose(file) != 0 || !written) {
            return fail("cannot write " + path + ": " + std::strerror(written ? errno : write_errno),
                        kStatusCannotCreate);
        }
        ++written_;
        return true;
    }

    std::string file_name(int64_t frame) const override
    {
        char name[40];
        std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(frame));
        return name;
    }

    bool finish() override { return true; }
    int64_t timeline_frames() const override { return written_; }

private:
    std::string directory_;
    PngEncoder encoder_;
    int64_t written_ = 0;
};

}  // namespace

std::unique_ptr<FrameOutput> make_png_directory_output(const std::string& directory)
{
    return std::make_unique<PngDirectoryOutput>(directory);
}

}  // namespace capture
