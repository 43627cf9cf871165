/*
 * Feeds frames to the analysis and keeps, for each second since the first frame, the highest
 * counts seen in it. open comes before the frames and finish after them, since the CSV rows are
 * written only at the end. The summary and the verdict work from the same per-second list, with or
 * without a CSV file.
 */
#include "platform/capture/flash_report.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace capture {

namespace {

constexpr int kMostFlashesASecond = 3;

struct Figures {
    int most = 0;
    double median = 0;
    double share_over = 0;  // of the seconds, 0 to 1
};

// pick chooses which of the three counts to read, so one function serves every line of the
// summary.
template <typename Pick>
Figures figures_of(const std::vector<FlashReport::Second>& seconds, Pick pick)
{
    std::vector<int> values;
    values.reserve(seconds.size());
    for (const FlashReport::Second& second : seconds) {
        values.push_back(pick(second));
    }
    Figures figures;
    // No seconds give all zeros; the steps below need at least one value.
    if (values.empty()) {
        return figures;
    }
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    figures.most = values.back();
    // An even number of values takes the mean of the middle two: 0, 1, 2, 4 has a median of 1.5, a
    // most of 4 and a share over three of 0.25.
    figures.median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
    const auto over = std::count_if(values.begin(), values.end(), [](int v) { return v > kMostFlashesASecond; });
    figures.share_over = static_cast<double>(over) / static_cast<double>(n);
    return figures;
}

std::string line_of(const char* kind, const Figures& figures)
{
    char text[200];
    std::snprintf(text, sizeof text, "  %-11s flashes a second: most %d, median %g, more than %d in %.1f %% of the seconds\n",
                  kind, figures.most, figures.median, kMostFlashesASecond, 100.0 * figures.share_over);
    return text;
}

}  // namespace

FlashReport::FlashReport(int fps, std::string csv_path) : fps_(fps), csv_path_(std::move(csv_path)) {}

// Closes the file when the run ends without finish, which sets csv_ to null once it has closed it.
FlashReport::~FlashReport()
{
    if (csv_ != nullptr) {
        std::fclose(csv_);
    }
}

bool FlashReport::open()
{
    if (csv_path_.empty()) {
        return true;
    }
    csv_ = std::fopen(csv_path_.c_str(), "w");
    if (csv_ == nullptr) {
        error_ = "cannot write the flash report " + csv_path_ + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void FlashReport::add_frame(const RgbImage& image, int64_t frame, int64_t time_ms)
{
    // A new analysis starts with empty counts and its first frame only primes the swings, so a
    // change of size is not itself a transition. The seconds gathered so far stay.
    if (!analysis_ || analysis_->width() != image.width || analysis_->height() != image.height) {
        analysis_ = std::make_unique<FlashAnalysis>(image.width, image.height, fps_);
    }
    if (frames_++ == 0) {
        first_time_ms_ = time_ms;
        first_frame_ = frame;
    }
    const FlashCounts counts = analysis_->add_frame(image.rgb.data(), time_ms);
    // Counted from the first frame, not from zero: with a first time of 500, a frame at 1700 falls
    // in second 1. time_ms must not go back before the first frame.
    const size_t second = static_cast<size_t>((time_ms - first_time_ms_) / 1000);
    if (seconds_.size() <= second) {
        seconds_.resize(second + 1);  // seconds without a present (a busy wait) flash nothing
        // Only the newest second gets a frame number; seconds skipped on the way keep -1, and
        // finish leaves that column empty for them.
        seconds_.back().first_frame = frame;
    }
    // Taken after the resize, which may move the elements.
    Second& now = seconds_[second];
    // Each count covers the 1000 ms up to its frame, so a burst across a boundary can show in both
    // seconds.
    now.general = std::max(now.general, counts.general);
    now.red = std::max(now.red, counts.red);
    now.red_strict = std::max(now.red_strict, counts.red_strict);
}

bool FlashReport::finish()
{
    if (csv_ == nullptr) {
        return true;
    }
    std::fputs("second,first_frame,general_flashes,red_flashes,strict_red_flashes\n", csv_);
    for (size_t i = 0; i < seconds_.size(); ++i) {
        const Second& second = seconds_[i];
        if (second.first_frame >= 0) {
            std::fprintf(csv_, "%zu,%lld,%d,%d,%d\n", i, static_cast<long long>(second.first_frame), second.general,
                         second.red, second.red_strict);
        } else {
            std::fprintf(csv_, "%zu,,%d,%d,%d\n", i, second.general, second.red, second.red_strict);
        }
    }
    // The error flag must be read before fclose, after which the stream may not be used. fclose
    // can fail by itself when it flushes the last rows, so both results count.
    const bool written = std::ferror(csv_) == 0;
    const bool closed = std::fclose(csv_) == 0;
    csv_ = nullptr;
    if (!written || !closed) {
        error_ = "cannot write the flash report " + csv_path_ + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// Also true when there are no seconds; summary handles that case before it asks for a verdict.
bool FlashReport::passed() const
{
    return std::all_of(seconds_.begin(), seconds_.end(), [](const Second& second) {
        return second.general <= kMostFlashesASecond && second.red <= kMostFlashesASecond &&
               second.red_strict <= kMostFlashesASecond;
    });
}

std::string FlashReport::summary() const
{
    if (frames_ == 0) {
        return "flash report: no frames were analysed\n";
    }
    char head[160];
    std::snprintf(head, sizeof head, "flash report: %zu s, %lld frames from frame %lld at %d fps\n", seconds_.size(),
                  static_cast<long long>(frames_), static_cast<long long>(first_frame_), fps_);
    std::string text = head;
    text += line_of("general", figures_of(seconds_, [](const Second& s) { return s.general; }));
    text += line_of("red", figures_of(seconds_, [](const Second& s) { return s.red; }));
    text += line_of("red strict", figures_of(seconds_, [](const Second& s) { return s.red_strict; }));
    text += passed() ? "  PASS: at most three general and three red flashes within any one second, red read both ways\n"
                     : "  FAIL: more than three flashes within one second\n";
    return text;
}

}  // namespace capture
