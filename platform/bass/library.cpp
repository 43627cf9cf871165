/*
 * Runs one mixer and the output that drives it for the whole process, behind a single mutex.
 * init() chooses the output, and until it has done so, or after free(), streams, playback, volume
 * and spectrum calls fail. create_stream() turns a path or an installed opener into a channel in
 * the mixer, and the later calls name that channel by its handle. The settings at the end are only
 * stored, and take effect when init(), create_stream() or the virtual clock next reads them.
 */
#include "platform/bass/library.h"

#include <cstdio>
#include <utility>

#include "platform/bass/files/music_search.h"
#include "platform/bass/formats/open_music.h"

namespace bass {

namespace {

// BASS device numbers: -1 the default device, 0 no sound, 1 the first device.
constexpr int kDefaultDevice = -1;
constexpr int kNoSound = 0;
constexpr int kFirstDevice = 1;

constexpr uint32_t kMaxVolume = 100;

// Set on the thread that is inside the virtual output's sink.
thread_local bool in_sink = false;

// Clears the flag however the scope is left, even by an exception.
struct InSink {
    InSink() { in_sink = true; }
    ~InSink() { in_sink = false; }
};

}  // namespace

Library& Library::instance() {
    static Library library;
    return library;
}

bool Library::init(int device) {
    // The sink runs while set_virtual_time_ms holds mutex_ on this same thread, so a call from
    // inside it is turned away before it reaches the lock.
    if (in_sink) return false;
    Lock lock(mutex_);
    if (output_) return false;
    if (device != kDefaultDevice && device != kNoSound && device != kFirstDevice) return false;
    mixer_.reset();
    if (device != kNoSound && selected_ == OutputKind::virtual_clock) {
        auto output = std::make_unique<VirtualOutput>(mixer_);
        // A plain pointer to what output_ owns, taken before the move empties output; free() must
        // clear it along with output_.
        virtual_output_ = output.get();
        output_ = std::move(output);
        active_ = OutputKind::virtual_clock;
        return true;
    }
    // With an opener installed no device is tried, and the null output below serves instead.
    if (device != kNoSound && selected_ == OutputKind::automatic && !opener_) {
        output_ = open_device_output(mixer_);
        if (!output_ && !reporting_program_.empty()) {
            std::fprintf(stderr, "%s: no sound device could be opened; the show plays without sound\n",
                         reporting_program_.c_str());
        }
    }
    // Decided before the null output fills output_, since afterwards the two cases would look the
    // same. A device that fails to open therefore still makes init() succeed, without sound.
    active_ = output_ ? OutputKind::automatic : OutputKind::null_clock;
    if (!output_) output_ = make_null_output(mixer_);
    return true;
}

bool Library::free() {
    if (in_sink) return false;
    Lock lock(mutex_);
    if (!output_) return false;
    output_.reset();  // stops the device before its streams go
    virtual_output_ = nullptr;
    active_ = OutputKind::null_clock;
    mixer_.reset();
    return true;
}

uint32_t Library::create_stream(const char* path, uint32_t offset, uint32_t length) {
    if (in_sink) return 0;
    Lock lock(mutex_);
    if (!output_ || !path) return 0;
    // An opener takes over completely: path only has to be non-null, and offset and length are not
    // used.
    if (opener_) return add_channel(opener_(opener_argument_, reporting_program_));
    std::string located;
    if (!music_file_.empty()) {
        path = music_file_.c_str();
    } else if (!music_folders_.empty()) {
        // located is declared outside this branch because path points into it until the end of the
        // call.
        located = locate_music(path, music_folders_);
        path = located.c_str();
    }
    OpenedSource opened = arriving_.named(path) ? open_arriving_music(arriving_, offset, length)
                                                : open_music(path, offset, length);
    const bool report = !reporting_program_.empty();
    if (!opened.source) {
        if (report) {
            std::fprintf(stderr, "%s: music file %s: %s; the show runs without music\n", reporting_program_.c_str(),
                         path, opened.failure.c_str());
        }
        return 0;
    }
    // A length of 0 means not known yet and gives no warning; a file of 150 s against a show of
    // 180 s does.
    if (report && !music_file_.empty() && opened.seconds > 0.0 && opened.seconds < show_seconds_) {
        std::fprintf(stderr, "%s: music file %s lasts %.0f s, the show %.0f s: the picture goes dark when the music ends\n",
                     reporting_program_.c_str(), path, opened.seconds, show_seconds_);
    }
    return add_channel(Channel::start(std::move(opened.source)));
}

// The caller holds mutex_. Neither free() nor init() resets last_handle_, so streams made after a
// restart get new numbers. A null channel becomes 0, the failure value.
uint32_t Library::add_channel(std::unique_ptr<Channel> channel) {
    if (!channel) return 0;
    const uint32_t handle = ++last_handle_;
    mixer_.add(handle, std::move(channel));
    return handle;
}

bool Library::set_volume(uint32_t volume) {
    if (in_sink) return false;
    Lock lock(mutex_);
    if (!output_ || volume > kMaxVolume) return false;
    // The output catches up before the mixer changes; play, stop, stop_all and fetch_spectrum keep
    // the same order.
    output_->catch_up();
    mixer_.set_volume(float(volume) / float(kMaxVolume));
    return true;
}

bool Library::play(uint32_t handle, bool restart) {
    if (in_sink) return false;
    Lock lock(mutex_);
    if (!output_) return false;
    output_->catch_up();
    return mixer_.play(handle, restart);
}

bool Library::stop(uint32_t handle) {
    if (in_sink) return false;
    Lock lock(mutex_);
    if (!output_) return false;
    output_->catch_up();
    return mixer_.stop(handle);
}

bool Library::stop_all() {
    if (in_sink) return false;
    Lock lock(mutex_);
    if (!output_) return false;
    output_->catch_up();
    mixer_.stop_all();
    return true;
}

bool Library::fetch_spectrum(uint32_t handle, float* magnitudes) {
    if (in_sink) return false;
    Lock lock(mutex_);
    if (!output_ || !magnitudes) return false;
    output_->catch_up();
    return mixer_.spectrum(handle, *output_, magnitudes);
}

void Library::select_output(OutputKind kind) {
    if (in_sink) return;
    Lock lock(mutex_);
    // A running output stays as it is; the choice counts from the next init().
    selected_ = kind;
}

OutputKind Library::active_output() {
    if (in_sink) return OutputKind::virtual_clock;  // only the virtual output has a sink
    Lock lock(mutex_);
    return active_;
}

void Library::set_virtual_time_ms(double ms) {
    if (in_sink) return;
    Lock lock(mutex_);
    if (!virtual_output_) return;
    // Lives until advance_to_ms returns. mutex_ is held just as long, so calls from other threads
    // that need it wait for the sink.
    const InSink inside;
    virtual_output_->advance_to_ms(ms, sink_, sink_user_);
}

void Library::set_virtual_sink(SampleSink sink, void* user) {
    if (in_sink) return;
    Lock lock(mutex_);
    sink_ = sink;
    sink_user_ = user;
}

void Library::use_music_file(const char* path, double show_seconds) {
    Lock lock(mutex_);
    // Null drops the override, and create_stream() goes back to the path it is given.
    music_file_ = path ? path : "";
    show_seconds_ = show_seconds;
}

void Library::report_music_failures(const char* program_name) {
    Lock lock(mutex_);
    reporting_program_ = program_name ? program_name : "";
}

void Library::open_streams_with(ChannelOpener opener, std::string argument) {
    Lock lock(mutex_);
    // Set this before init() if no device is to be opened; set later, it changes only how new
    // streams are made.
    opener_ = opener;
    opener_argument_ = std::move(argument);
}

void Library::search_music_in(std::vector<std::string> folders) {
    Lock lock(mutex_);
    // Not consulted while a music file is set, as that takes precedence.
    music_folders_ = std::move(folders);
}

}  // namespace bass
