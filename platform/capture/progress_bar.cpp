#include "platform/capture/progress_bar.h"

#include <algorithm>
#include <cstdio>

namespace capture {

namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(250);
constexpr int kBarWidth = 30;

std::string clock_text(double seconds)
{
    const auto whole = static_cast<long long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    return text;
}

std::string bar(int64_t done, int64_t total)
{
    const double part = std::clamp(static_cast<double>(done) / static_cast<double>(total), 0.0, 1.0);
    const int filled = static_cast<int>(part * kBarWidth);
    std::string text = "[";
    text.append(filled, '#').append(kBarWidth - filled, '.').append("] ");
    return text;
}

std::string speed(double frames, double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "  (%.0f fps) ", seconds > 0 ? frames / seconds : 0.0);
    return text;
}

}  // namespace

std::string count_of(int64_t count, const std::string& noun)
{
    std::string text = std::to_string(count);
    text.append(" ").append(noun).append(count == 1 ? "" : "s");
    return text;
}

ProgressBar::ProgressBar(bool enabled, std::optional<int64_t> total_frames, int64_t first_written)
    : enabled_(enabled),
      total_(total_frames),
      first_written_(first_written),
      started_(std::chrono::steady_clock::now()),
      writing_started_(started_),
      last_drawn_(started_)
{
}

void ProgressBar::update(int64_t frames)
{
    if (!enabled_) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (!writing_ && frames >= first_written_) {
        // The first frame written: the speed and the time left count from
        // here, and the line changes at once from fast-forwarding to writing.
        writing_ = true;
        writing_started_ = now;
        drawn_ = false;
    }
    if (drawn_ && now - last_drawn_ < kRedrawInterval) {
        return;
    }
    last_drawn_ = now;
    draw(frames);
}

void ProgressBar::finish(int64_t frames)
{
    if (!enabled_) {
        return;
    }
    draw(frames);
    std::fputc('\n', stderr);
}

void ProgressBar::draw(int64_t frames)
{
    drawn_ = true;
    const auto now = std::chrono::steady_clock::now();
    const double elapsed = std::chrono::duration<double>(now - started_).count();
    const double writing_elapsed = writing_ ? std::chrono::duration<double>(now - writing_started_).count() : 0.0;
    std::string text = line(frames, elapsed, writing_elapsed);
    const size_t length = text.size();
    if (length < drawn_length_) {
        text.append(drawn_length_ - length, ' ');  // covers the rest of a longer line before it
    }
    drawn_length_ = length;
    std::fputc('\r', stderr);
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}

std::string ProgressBar::line(int64_t frames, double elapsed, double writing_elapsed) const
{
    if (frames < first_written_) {
        std::string text = "fast-forward ";
        text.append(bar(frames, first_written_)).append(std::to_string(frames)).append("/");
        text.append(std::to_string(first_written_)).append(" frames  ").append(clock_text(elapsed)).append(" taken");
        return text.append(speed(static_cast<double>(frames), elapsed));
    }
    const int64_t written = frames - first_written_;
    std::string text;
    if (total_ && *total_ > first_written_) {
        const int64_t to_write = *total_ - first_written_;
        text.append(bar(written, to_write)).append(std::to_string(written)).append("/");
        text.append(count_of(to_write, "frame")).append("  ").append(clock_text(elapsed)).append(" taken");
        if (written > 0 && writing_elapsed > 0) {
            const double left = static_cast<double>(to_write - std::min(written, to_write)) * writing_elapsed /
                                static_cast<double>(written);
            text.append(", ").append(clock_text(left)).append(" left");
        }
    } else {
        text.append(count_of(written, "frame")).append("  ").append(clock_text(elapsed)).append(" taken");
    }
    return text.append(speed(static_cast<double>(written), writing_elapsed));
}

}  // namespace capture
