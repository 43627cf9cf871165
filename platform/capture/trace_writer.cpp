#include "platform/capture/trace_writer.h"

#include <cerrno>
#include <cinttypes>

#include "platform/api/win32_api.h"

namespace capture {

namespace {

constexpr size_t kBufferBytes = size_t{1} << 20;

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
    std::setvbuf(file_, nullptr, _IOFBF, kBufferBytes);
    failed_ = false;
    error_number_ = 0;
    return true;
}

bool TraceWriter::close()
{
    if (file_ == nullptr) {
        return !failed_;
    }
    if (std::fclose(file_) != 0 && !failed_) {
        failed_ = true;
        error_number_ = errno;
    }
    file_ = nullptr;
    return !failed_;
}

void TraceWriter::line(const char* text)
{
    if (file_ != nullptr && !failed_ && std::fputs(text, file_) < 0) {
        failed_ = true;
        error_number_ = errno;
    }
}

void TraceWriter::clock(uint32_t reading)
{
    char text[64];
    std::snprintf(text, sizeof text, "{\"call\":\"timeGetTime\",\"ret\":%" PRIu32 "}\n", reading);
    line(text);
}

void TraceWriter::key_state(int virtual_key, uint16_t state)
{
    // The result as the SHORT the program receives.
    const int value = static_cast<int16_t>(state);
    const std::string text =
        "{\"call\":\"GetAsyncKeyState\",\"key\":" + key_name(virtual_key) + ",\"ret\":" + std::to_string(value) + "}\n";
    line(text.c_str());
}

void TraceWriter::spectrum(const float* bins)
{
    char text[512];
    int length = std::snprintf(text, sizeof text, "{\"call\":\"BASS_ChannelGetData\"");
    if (bins != nullptr) {
        length += std::snprintf(text + length, sizeof text - length, ",\"bins\":{");
        for (const int bin : kTracedBins) {
            length += std::snprintf(text + length, sizeof text - length, "%s\"%d\":%.9g", bin == kTracedBins[0] ? "" : ",",
                                    bin, static_cast<double>(bins[bin]));
        }
        length += std::snprintf(text + length, sizeof text - length, "}");
    }
    std::snprintf(text + length, sizeof text - length, "}\n");
    line(text);
}

void TraceWriter::present(int64_t frame, const std::string& file)
{
    std::string text = "{\"call\":\"present\",\"frame\":" + std::to_string(frame);
    if (!file.empty()) {
        text += ",\"file\":" + json_string(file);
    }
    text += "}\n";
    line(text.c_str());
}

void TraceWriter::call(const char* name, int64_t result, const std::string& fields)
{
    const std::string text =
        "{\"call\":\"" + std::string(name) + "\"" + fields + ",\"ret\":" + std::to_string(result) + "}\n";
    line(text.c_str());
}

void TraceWriter::call_with_text(const char* name, const char* field, const std::string& text, int64_t result)
{
    const std::string entry = "{\"call\":\"" + std::string(name) + "\",\"" + field + "\":" + json_string(text) +
                              ",\"ret\":" + std::to_string(result) + "}\n";
    line(entry.c_str());
}

std::string json_string(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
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
