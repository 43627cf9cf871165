/*
 * Writes platform calls to a file as lines of JSON. after() sorts each observed call by name and
 * passes it to the method that knows its fields; these build a whole line and hand it to line(),
 * the one place that writes. The first failure is kept with its errno and silences the lines after
 * it, until open() starts afresh. Output is buffered, so close() has to be asked whether
 * everything reached the file.
 */
#include "platform/capture/trace_writer.h"

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "platform/api/bass_api.h"

namespace capture {

namespace {

constexpr size_t kBufferBytes = size_t{1} << 20;

// The result goes into the line as it stands, so the names carry their own quotes and other keys
// stay bare numbers.
std::string key_name(int virtual_key)
{
    switch (virtual_key) {
    case VK_ESCAPE:
        return "\"escape\"";
    case VK_PAUSE:
        return "\"pause\"";
    default:
        return std::to_string(virtual_key);
    }
}

// The other calls the trace shows, with their results.
constexpr std::string_view kShownCalls[] = {
    "RegisterClassA", "UnregisterClassA", "DestroyWindow",       "ShowCursor",     "PostQuitMessage",
    "DialogBoxParamA", "CreateSurface",   "SetCooperativeLevel", "SetDisplayMode", "BASS_ChannelStop",
};

const char* text_or(const void* text, const char* otherwise)
{
    return text != nullptr ? static_cast<const char*>(text) : otherwise;
}

}  // namespace

TraceWriter::~TraceWriter()
{
    close();
}

bool TraceWriter::open(const std::string& path)
{
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
        return false;
    }
    // Has to come before anything is written to the stream.
    std::setvbuf(file_, nullptr, _IOFBF, kBufferBytes);
    failed_ = false;
    error_number_ = 0;
    return true;
}

bool TraceWriter::close()
{
    // Closing again is harmless and repeats the earlier outcome.
    if (file_ == nullptr) {
        return !failed_;
    }
    // fclose writes out what is still buffered, so a full disk may show up only here. An earlier
    // failure keeps its own errno.
    if (std::fclose(file_) != 0 && !failed_) {
        failed_ = true;
        error_number_ = errno;
    }
    file_ = nullptr;
    return !failed_;
}

void TraceWriter::after(const calls::Call& call, int64_t result)
{
    const std::string_view name = call.name;
    const auto argument = [&](size_t index) { return call.arguments[index]; };
    if (name == "timeGetTime") {
        clock(static_cast<uint32_t>(result));
    } else if (name == "GetAsyncKeyState") {
        key_state(static_cast<int>(argument(0).value), static_cast<uint16_t>(result));
    } else if (name == "BASS_ChannelGetData") {
        // The pointer is read as floats only for this FFT request with a buffer given; other
        // fetches are traced without bins.
        const bool spectrum_asked = argument(2).value == BASS_DATA_FFT2048 && argument(1).pointer != nullptr;
        spectrum(spectrum_asked ? static_cast<const float*>(argument(1).pointer) : nullptr);
    } else if (name == "BASS_ChannelPlay") {
        // The parameter named call hides the method, hence this->.
        this->call(call.name, result, argument(1).value != 0 ? ",\"restart\":true" : ",\"restart\":false");
    } else if (name == "MessageBoxA") {
        // Caption first, then the message, as in "Error: no sound"; a null caption becomes
        // "Error".
        const std::string text =
            std::string(text_or(argument(2).pointer, "Error")) + ": " + text_or(argument(1).pointer, "");
        call_with_text(call.name, "text", text, result);
    } else if (name == "CreateWindowExA") {
        // The handle is reduced to 1 or 0, which keeps its value out of the trace.
        this->call(call.name, result != 0 ? 1 : 0);  // made or not
    } else if (std::find(std::begin(kShownCalls), std::end(kShownCalls), name) != std::end(kShownCalls)) {
        // Calls neither handled above nor listed leave no line.
        this->call(call.name, result);
    }
}

void TraceWriter::line(const std::string& text)
{
    if (file_ != nullptr && !failed_ && std::fputs(text.c_str(), file_) < 0) {
        failed_ = true;
        error_number_ = errno;
    }
}

void TraceWriter::clock(uint32_t reading)
{
    call("timeGetTime", reading);
}

// A state of 0x8000, the key held down, is therefore traced as -32768.
void TraceWriter::key_state(int virtual_key, uint16_t state)
{
    // The result as the SHORT the program receives.
    call("GetAsyncKeyState", static_cast<int16_t>(state), ",\"key\":" + key_name(virtual_key));
}

void TraceWriter::spectrum(const float* bins)
{
    std::string text = "{\"call\":\"BASS_ChannelGetData\"";
    if (bins != nullptr) {
        for (const int bin : kTracedBins) {
            char value[64];
            // The first bin opens the object and the others add a comma. Nine significant digits
            // are enough to get the same float back.
            std::snprintf(value, sizeof value, "%s\"%d\":%.9g", bin == kTracedBins[0] ? ",\"bins\":{" : ",", bin,
                          static_cast<double>(bins[bin]));
            text += value;
        }
        text += "}";
    }
    line(text + "}\n");
}

void TraceWriter::present(int64_t frame, const std::string& file)
{
    const std::string named = file.empty() ? "" : ",\"file\":" + json_string(file);
    line("{\"call\":\"present\",\"frame\":" + std::to_string(frame) + named + "}\n");
}

void TraceWriter::call(const char* name, int64_t result, const std::string& fields)
{
    // fields lands between the name and the result, so unless empty it must bring its own leading
    // comma. It is not escaped here.
    line("{\"call\":\"" + std::string(name) + "\"" + fields + ",\"ret\":" + std::to_string(result) + "}\n");
}

void TraceWriter::call_with_text(const char* name, const char* field, const std::string& text, int64_t result)
{
    call(name, result, ",\"" + std::string(field) + "\":" + json_string(text));
}

std::string json_string(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control
        // characters; as unsigned they are copied unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

}  // namespace capture
