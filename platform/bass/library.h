// The audio library's state between BASS_Init and BASS_Free: the output, the
// streams and their handles. Every BASS call and every bass:: output call
// goes through the one instance, under one lock. Calls made from inside the
// virtual output's sink fail (they would otherwise wait for themselves).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/bass/files/arriving_bytes.h"
#include "platform/bass/bass_output.h"
#include "platform/bass/mixing/mixer.h"
#include "platform/bass/outputs/output.h"
#include "platform/bass/threads.h"

namespace bass {

class Library {
public:
    static Library& instance();

    bool init(int device);
    bool free();
    uint32_t create_stream(const char* path, uint32_t offset, uint32_t length);
    bool set_volume(uint32_t volume);
    bool play(uint32_t handle, bool restart);
    bool stop(uint32_t handle);
    bool stop_all();
    bool fetch_spectrum(uint32_t handle, float* magnitudes);

    void select_output(OutputKind kind);
    OutputKind active_output();
    void set_virtual_time_ms(double ms);
    void set_virtual_sink(SampleSink sink, void* user);
    void use_music_file(const char* path, double show_seconds);
    void report_music_failures(const char* program_name);
    void search_music_in(std::vector<std::string> folders);
    // Streams made by `opener` (given `argument` and the reporting program's
    // name) in place of files, and no sound device (live/listen.h); null:
    // files again.
    using ChannelOpener = std::unique_ptr<Channel> (*)(const std::string& argument, const std::string& program);
    void open_streams_with(ChannelOpener opener, std::string argument);
    // Its own counts keep it apart from the lock: its bytes arrive while
    // BASS_StreamCreateFile waits for them.
    ArrivingFile& arriving_file() { return arriving_; }

private:
    Library() = default;
    // A handle for the channel (0 for none), under the lock.
    uint32_t add_channel(std::unique_ptr<Channel> channel);

    Mutex mutex_;
    OutputKind selected_ = OutputKind::automatic;
    SampleSink sink_ = nullptr;
    void* sink_user_ = nullptr;
    Mixer mixer_;
    std::unique_ptr<Output> output_;  // set while initialised
    VirtualOutput* virtual_output_ = nullptr;
    OutputKind active_ = OutputKind::null_clock;
    uint32_t last_handle_ = 0;  // handles are never reused within a process
    std::string music_file_;     // opened in place of the program's file when set
    std::vector<std::string> music_folders_;  // where else the program's file is looked for
    double show_seconds_ = 0.0;
    std::string reporting_program_;  // empty: open failures are not reported
    ChannelOpener opener_ = nullptr;
    std::string opener_argument_;
    ArrivingFile arriving_;
};

}  // namespace bass
