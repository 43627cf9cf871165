// The trace: one JSON object a line for each platform call, in call order.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace capture {

class TraceWriter {
public:
    // The spectrum bins that the trace shows of every fetch.
    static constexpr int kTracedBins[] = {5, 10, 16, 20, 55, 123, 141, 161};

    TraceWriter() = default;
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;
    ~TraceWriter();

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
