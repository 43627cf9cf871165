#include "platform/capture/progress_bar.h"

#include <algorithm>
#include <cstdio>
#include <string>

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

}  // namespace

ProgressBar::ProgressBar(bool enabled, std::optional<int64_t> total_frames)
    : enabled_(enabled), total_(total_frames), started_(std::chrono::steady_clock::now()), last_drawn_(started_)
{
}

void ProgressBar::update(int64_t frames)
{
    if (!enabled_) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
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
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    const double rate = elapsed > 0 ? static_cast<double>(frames) / elapsed : 0.0;
    std::string line = "\r";
    if (total_ && *total_ > 0) {
        const double done = std::min(1.0, static_cast<double>(frames) / static_cast<double>(*total_));
        const int filled = static_cast<int>(done * kBarWidth);
        line.append("[").append(filled, '#').append(kBarWidth - filled, '.').append("] ");
        line.append(std::to_string(frames)).append("/").append(std::to_string(*total_)).append(" frames  ");
        line.append(clock_text(elapsed)).append(" taken");
        if (rate > 0) {
            const int64_t left = *total_ - std::min(frames, *total_);
            line.append(", ").append(clock_text(static_cast<double>(left) / rate)).append(" left");
        }
    } else {
        line.append(std::to_string(frames)).append(" frames  ").append(clock_text(elapsed)).append(" taken");
    }
    char speed[32];
    std::snprintf(speed, sizeof speed, "  (%.0f fps) ", rate);
    line += speed;
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

}  // namespace capture
