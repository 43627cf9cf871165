// The trace: one JSON object a line for each platform call it shows, in
// call order. It hears the calls as the observer of calls: clock readings,
// key states, spectrum fetches, the music's start and stop, message boxes,
// and making the window, the display and the dialog; the backend adds the
// presents.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/common/call_observer.h"

namespace capture {

class TraceWriter final : public calls::Observer {
public:
    // The spectrum bins that the trace shows of every fetch.
    static constexpr int kTracedBins[] = {5, 10, 16, 20, 55, 123, 141, 161};

    TraceWriter() = default;
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;
    ~TraceWriter();

    std::optional<int64_t> before(const calls::Call&) override { return std::nullopt; }
    void after(const calls::Call& call, int64_t result) override;
    void misuse(const calls::Call&, const char*) override {}

    // False (with errno set) when the file cannot be made.
    bool open(const std::string& path);
    // Flushes and closes; false when anything could not be written.
    bool close();
    bool is_open() const { return file_ != nullptr; }
    // A line could not be written; error_number() says why (errno).
    bool failed() const { return failed_; }
    int error_number() const { return error_number_; }

    void clock(uint32_t reading);
    void key_state(int virtual_key, uint16_t state);
    // bins: the program's 1024 magnitudes after the call, or null.
    void spectrum(const float* bins);
    // file: the image written for this present, or empty.
    void present(int64_t frame, const std::string& file);
    // Any other call with a whole-number result; fields: more members of the
    // line, each as ",\"name\":value".
    void call(const char* name, int64_t result, const std::string& fields = "");
    // A call with a text argument (a message box, a window class).
    void call_with_text(const char* name, const char* field, const std::string& text, int64_t result);

private:
    void line(const std::string& text);

    FILE* file_ = nullptr;
    bool failed_ = false;
    int error_number_ = 0;
};

// text as a JSON string literal, quotes included.
std::string json_string(const std::string& text);

}  // namespace capture
