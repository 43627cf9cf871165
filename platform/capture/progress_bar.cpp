/*
 * Draws a progress line on stderr and redraws it in place. update() decides whether a redraw is
 * due, draw() measures the times and pads the text over the previous one, and line() composes the
 * text from its arguments and the two frame limits alone. Reaching the first written frame starts
 * a second clock, from which the speed and time left of the writing phase are worked out.
 */
#include "platform/capture/progress_bar.h"

#include <algorithm>
#include <cstdio>

namespace capture {

namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(250);
constexpr int kBarWidth = 30;

std::string clock_text(double seconds)
{
    // Adding a half rounds to the nearest second: 89.6 becomes 90, shown as 1:30. Minutes are not
    // split into hours, so 3600 shows as 60:00.
    const auto whole = static_cast<long long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    return text;
}

std::string bar(int64_t done, int64_t total)
{
    // total must not be zero; line() asks for a bar only when its goal is above zero. The clamp
    // keeps filled within 0 to kBarWidth, so neither string below gets a negative length. 50 of
    // 200 gives 7.5, cut to 7 marks.
    const double part = std::clamp(static_cast<double>(done) / static_cast<double>(total), 0.0, 1.0);
    const int filled = static_cast<int>(part * kBarWidth);
    return "[" + std::string(filled, '#') + std::string(kBarWidth - filled, '.') + "] ";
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
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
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
        // Forgetting the last drawing lets this update past the interval check below.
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
    // Drawn whatever the redraw interval says, so the final count is the one left on the screen.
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
    // The carriage return moves back without erasing: a line of 60 characters after one of 64
    // needs 4 spaces. The length kept for the next drawing is the one without padding.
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
    // Fast-forwarding counts the presents up to the first frame written;
    // writing counts the frames written, towards the last when it is known.
    const bool forwarding = frames < first_written_;
    const int64_t done = forwarding ? frames : frames - first_written_;
    // 300 presents with the first written at 100 leave a goal of 200. An unknown total gives zero
    // or less, and the line then shows a plain count with no bar or time left.
    const int64_t goal = forwarding ? first_written_ : total_.value_or(0) - first_written_;
    std::string text = forwarding ? "fast-forward " : "";
    if (goal > 0) {
        text += bar(done, goal) + std::to_string(done) + "/" +
                (forwarding ? std::to_string(goal) + " frames" : count_of(goal, "frame"));
    } else {
        text += count_of(done, "frame");
    }
    text += "  " + clock_text(elapsed) + " taken";
    // The frames remaining times the average time of a frame so far: 50 of 200 done in 10 seconds
    // leaves 150 * 10 / 50 = 30 seconds. The min keeps the result at zero once done passes the
    // goal.
    if (!forwarding && goal > 0 && done > 0 && writing_elapsed > 0) {
        const double left =
            static_cast<double>(goal - std::min(done, goal)) * writing_elapsed / static_cast<double>(done);
        text += ", " + clock_text(left) + " left";
    }
    return text + speed(static_cast<double>(done), forwarding ? elapsed : writing_elapsed);
}

}  // namespace capture
