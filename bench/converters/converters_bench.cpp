// One frame (1,024 rows of 1,280 pixels) through each converter, beside
// memcpy, libyuv's row converters and pixman's blitter for the same layouts;
// the compositor beside a plain copy of the cells it reads; the emulated
// platform's gentle presentation beside a copy of the bytes it smooths (and
// that copy scaled to the bytes the smoothing moves, for its speed). The
// converters, the compositor and the gentle presentation run with the row
// loops of every instruction set this processor runs, or of those named by
// --row-loops=LEVEL[,LEVEL...]. Ends with a line per goal and level (PASS or
// FAIL) and the facts that make the figures comparable.
#include <benchmark/benchmark.h>
#include <libyuv/convert_from_argb.h>
#include <pixman.h>

#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/converters/run_facts.h"
#include "platform/common/huge_pages.h"
#include "platform/emulated/gentle_kernels.h"
#include "platform/emulated/gentle_presentation.h"
#include "show/compose/compose_frame.h"
#include "show/compose/frame_buffer.h"
#include "show/display/pixel_converters.h"
#include "show/images/sample_stores.h"
#include "show/rows/row_kernels.h"
#include "show/run/show_state.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 1024;

// The row loops (the program's and the gentle presentation's) of one
// instruction set, for the benchmark about to run.
void use_row_loops(const std::string& level)
{
    choose_row_kernels(level.c_str());
    emulated::choose_gentle_kernels(level.c_str());
}

// The frame as the show has it (the frame buffer, each row on a cache line),
// filled with random pixels, and a surface for it; both made once, so that a
// repetition meets them in memory already, as the show meets its own.
struct Frame {
    const uint32_t* source;
    std::vector<uint8_t> surface;

    Frame() : source(frame_buffer.pixels), surface(static_cast<size_t>(kWidth * 4 + 64) * kHeight)
    {
        uint32_t seed = 12345;
        for (uint32_t& p : frame_buffer.pixels) {
            seed = seed * 1664525u + 1013904223u;
            p = seed >> 8;
        }
    }
};

Frame& frame()
{
    static Frame made;
    return made;
}

// Surface rows a little longer than the pixels, as the emulated display's are.
size_t pitch_of(int bytes_per_pixel)
{
    return static_cast<size_t>(kWidth) * bytes_per_pixel + 64;
}

void run_converter(benchmark::State& state, PixelConverter convert, int bytes_per_pixel)
{
    Frame& f = frame();
    const size_t pitch = pitch_of(bytes_per_pixel);
    for (auto _ : state) {
        for (int r = 0; r < kHeight; ++r) {
            convert(f.surface.data() + r * pitch, f.source + r * kWidth, kWidth);
        }
        benchmark::DoNotOptimize(f.surface.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_convert_copy32(benchmark::State& state) { run_converter(state, convert_copy32, 4); }

void BM_memcpy_rows(benchmark::State& state)
{
    run_converter(
        state, [](void* d, const uint32_t* s, uint32_t n) { std::memcpy(d, s, n * 4u); }, 4);
}

void run_libyuv(benchmark::State& state, int bytes_per_pixel,
                int (*convert)(const uint8_t*, int, uint8_t*, int, int, int))
{
    Frame& f = frame();
    for (auto _ : state) {
        convert(reinterpret_cast<const uint8_t*>(f.source), kWidth * 4, f.surface.data(),
                static_cast<int>(pitch_of(bytes_per_pixel)), kWidth, kHeight);
        benchmark::DoNotOptimize(f.surface.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_libyuv_ARGBToRGB24(benchmark::State& state) { run_libyuv(state, 3, libyuv::ARGBToRGB24); }
void BM_libyuv_ARGBToRGB565(benchmark::State& state) { run_libyuv(state, 2, libyuv::ARGBToRGB565); }
void BM_libyuv_ARGBToARGB1555(benchmark::State& state) { run_libyuv(state, 2, libyuv::ARGBToARGB1555); }

void run_pixman(benchmark::State& state, pixman_format_code_t format, int bytes_per_pixel)
{
    Frame& f = frame();
    pixman_image_t* source = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, frame_buffer.pixels, kWidth * 4);
    pixman_image_t* destination =
        pixman_image_create_bits(format, kWidth, kHeight, reinterpret_cast<uint32_t*>(f.surface.data()),
                                 static_cast<int>(pitch_of(bytes_per_pixel)));
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, destination, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::DoNotOptimize(f.surface.data());
        benchmark::ClobberMemory();
    }
    pixman_image_unref(destination);
    pixman_image_unref(source);
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_pixman_x8r8g8b8(benchmark::State& state) { run_pixman(state, PIXMAN_x8r8g8b8, 4); }
void BM_pixman_r8g8b8(benchmark::State& state) { run_pixman(state, PIXMAN_r8g8b8, 3); }
void BM_pixman_r5g6b5(benchmark::State& state) { run_pixman(state, PIXMAN_r5g6b5, 2); }
void BM_pixman_x1r5g5b5(benchmark::State& state) { run_pixman(state, PIXMAN_x1r5g5b5, 2); }

// The panorama pictures as the start-up decode leaves them (539 rows of
// samples, nothing written past them), slot 0 (image A) current and slot 1
// (image B) next.
void prepare_panorama()
{
    static const bool prepared = [] {
        for (int i = 0; i < kSlideCount; ++i) {
            playlist.slots[i].width = i % 2 == 0 ? kImageAWidth : kImageBWidth;
        }
        for (uint32_t i = 0; i < kPanoramaHeight * kImageAWidth; ++i) {
            image_a.cells[i] = i & 0xFF;
        }
        for (uint32_t i = 0; i < kPanoramaHeight * kImageBWidth; ++i) {
            image_b.cells[i] = (i * 7) & 0x6F;
        }
        show_state.current_slot = 0;
        show_state.next_slot = 1;
        return true;
    }();
    benchmark::DoNotOptimize(prepared);
}

// Each iteration the next of sixteen successive scroll positions from
// first_offset on, as the show passes them: the rows' first samples take
// every place in a cache line. Returns the scroll offset.
int32_t place_slide(int32_t first_offset, int64_t iteration)
{
    const int32_t offset = first_offset + static_cast<int32_t>(iteration % 16);
    show_state.slide_time = (kImageAWidth + offset) << kScrollShift;
    return offset;
}

// The panorama window: a full view and a transition, grey and red.
void run_compose_frame(benchmark::State& state)
{
    prepare_panorama();
    const int32_t first_offset = static_cast<int32_t>(state.range(0));
    const int32_t coin = static_cast<int32_t>(state.range(1));
    const FrameGains gains = {40000, 30000};
    int64_t iteration = 0;
    for (auto _ : state) {
        compose_frame(place_slide(first_offset, iteration++), coin, gains);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWindowWidth * kWindowHeight);
}

// The anchor of the compositor: the same cells copied unchanged to the same
// places in the frame, row by row, in the same frames.
void BM_compose_memcpy(benchmark::State& state)
{
    prepare_panorama();
    const int32_t first_offset = static_cast<int32_t>(state.range(0));
    const int32_t coin = static_cast<int32_t>(state.range(1));
    int64_t iteration = 0;
    for (auto _ : state) {
        const WindowReads reads = window_reads(place_slide(first_offset, iteration++), coin);
        const size_t left = static_cast<size_t>(reads.split) * 4;
        const size_t right = static_cast<size_t>(kWindowWidth - reads.split) * 4;
        for (ptrdiff_t r = 0; r < kWindowHeight; ++r) {
            uint32_t* row = frame_buffer.pixels + (kWindowTop + r) * kFrameWidth + kWindowLeft;
            std::memcpy(row, reads.current + r * reads.stride, left);
            std::memcpy(row + reads.split, reads.next + r * reads.next_stride, right);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWindowWidth * kWindowHeight);
}

// The gentle presentation: one frame's worth of smoothing (16 ms after the
// picture before) of a whole surface of each depth holding the frame, and
// the anchor, a copy of the same bytes into a picture of the same rows.
// Beside it, the same for the show's own kind of frame: lit only in the
// panorama window, black around it.
emulated::Pixels surface_of_frame(int bits_per_pixel, bool black_outside_window = false)
{
    Frame& f = frame();
    const int bytes_per_pixel = (bits_per_pixel + 7) / 8;
    const size_t pitch = pitch_of(bytes_per_pixel);
    const PixelConverter convert = select_converter(static_cast<uint32_t>(bits_per_pixel));
    for (int r = 0; r < kHeight; ++r) {
        uint8_t* row = f.surface.data() + r * pitch;
        convert(row, f.source + r * kWidth, kWidth);
        if (!black_outside_window) {
            continue;
        }
        if (r < kWindowTop || r >= kWindowTop + kWindowHeight) {
            std::memset(row, 0, static_cast<size_t>(kWidth) * bytes_per_pixel);
        } else {
            std::memset(row, 0, static_cast<size_t>(kWindowLeft) * bytes_per_pixel);
            const int right = kWindowLeft + kWindowWidth;
            std::memset(row + static_cast<size_t>(right) * bytes_per_pixel, 0,
                        static_cast<size_t>(kWidth - right) * bytes_per_pixel);
        }
    }
    return {f.surface.data(), kWidth, kHeight, static_cast<int>(pitch), bits_per_pixel};
}

void run_gentle_smoothing(benchmark::State& state, bool black_outside_window = false)
{
    const emulated::Pixels pixels = surface_of_frame(static_cast<int>(state.range(0)), black_outside_window);
    const emulated::Rect region = {0, 0, kWidth, kHeight};
    emulated::GentleSmoothing smoothing;
    emulated::Rect shown;
    uint32_t now_ms = 0;
    smoothing.smooth(pixels, region, now_ms, shown);  // makes its buffers
    for (auto _ : state) {
        now_ms += 16;
        benchmark::DoNotOptimize(smoothing.smooth(pixels, region, now_ms, shown).data);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_gentle_copy(benchmark::State& state)
{
    const emulated::Pixels pixels = surface_of_frame(static_cast<int>(state.range(0)));
    const size_t row_bytes = static_cast<size_t>(kWidth) * ((pixels.bits_per_pixel + 7) / 8);
    std::vector<uint8_t> picture(row_bytes * kHeight);
    for (auto _ : state) {
        for (int r = 0; r < kHeight; ++r) {
            std::memcpy(picture.data() + r * row_bytes, pixels.data + r * pixels.pitch, row_bytes);
        }
        benchmark::DoNotOptimize(picture.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// The goals, checked after the run on the least CPU time of the repetitions
// (the machine is shared; the least is the work itself), for each level of
// row loops that ran.
//
// A converter reads 4 bytes a pixel and writes its layout's; memcpy of the
// same rows reads and writes 4, so its floor is memcpy's time scaled by the
// bytes it moves. Each is held to 1.1 times that floor. The 32-bit copy is
// memcpy itself, the same at every level.
struct Converter {
    const char* work;
    const char* figure;  // with "/LEVEL" after it for the row loops' converters
    bool per_level;
    int bytes_moved;            // read and written, a pixel
    const char* libraries[2];   // the same layout by libyuv and pixman, for comparison
};

const Converter kConverters[] = {
    {"32-bit copy", "BM_convert_copy32", false, 8, {"BM_pixman_x8r8g8b8", nullptr}},
    {"24-bit pack", "BM_convert_pack24", true, 7, {"BM_libyuv_ARGBToRGB24", "BM_pixman_r8g8b8"}},
    {"5-6-5", "BM_convert_rgb565", true, 6, {"BM_libyuv_ARGBToRGB565", "BM_pixman_r5g6b5"}},
    {"5-5-5", "BM_convert_rgb555", true, 6, {"BM_libyuv_ARGBToARGB1555", "BM_pixman_x1r5g5b5"}},
};
constexpr const char* kConverterAnchor = "BM_memcpy_rows";
constexpr double kConverterGoal = 1.1;

// A case against its anchor run with the same arguments: a compose case
// against the copy of the cells it reads, held to 1.3 times it; the gentle
// smoothing of each depth against a copy of the bytes it smooths, held to
// twice it.
struct PairedCase {
    const char* work;
    const char* args;
};

const PairedCase kComposeCases[] = {
    {"compose, one picture, grey", "/-5000/1"},
    {"compose, one picture, red", "/-5000/0"},
    {"compose, transition, grey", "/-400/1"},
    {"compose, transition, red", "/-400/0"},
};
constexpr double kComposeGoal = 1.3;

const PairedCase kGentleCases[] = {
    {"gentle, 32-bit", "/32"},
    {"gentle, 24-bit", "/24"},
    {"gentle, 5-6-5", "/16"},
    {"gentle, 5-5-5", "/15"},
};
constexpr double kGentleGoal = 2.0;

// What the smoothing moves beside what the copy moves, both read and
// written: a pixel of b bytes and c channels is b read and written by the
// copy; the smoothing reads it, reads and writes two stages of two bytes a
// channel and writes the b bytes shown, 2b + 8c. So 5 times the copy at 32
// and 24 bits and 7 times at 16: the time of the copy so scaled is what
// the smoothing would take at the copy's speed.
double gentle_traffic(const char* args)
{
    const int bits_per_pixel = std::atoi(args + 1);
    const int bytes = (bits_per_pixel + 7) / 8;
    const int channels = bytes == 4 ? 4 : 3;
    return (2.0 * bytes + 8.0 * channels) / (2.0 * bytes);
}

double least(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}

class ComparingReporter : public benchmark::ConsoleReporter {
public:
    explicit ComparingReporter(std::vector<std::string> levels) : levels_(std::move(levels)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min") {
                cpu_us_[run.run_name.str()] = run.GetAdjustedCPUTime() / 1000.0;
                repetitions_ = run.repetitions;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints a line per goal and level; returns whether every goal checked
    // was met.
    bool print_goals() const
    {
        bool all_met = true;
        std::printf("\nLeast CPU time of %lld repetitions, per frame of 1280 x 1024 pixels or per 800 x 564 window:\n",
                    static_cast<long long>(repetitions_));
        std::printf("%-28s %9s  %-30s %6s  %7s\n", "work", "ombrix", "held to", "ratio", "goal");
        for (const Converter& c : kConverters) {
            if (!c.per_level) {
                all_met &= print_converter(c, c.figure);
            }
        }
        for (const std::string& level : levels_) {
            std::printf("row loops %s:\n", level.c_str());
            for (const Converter& c : kConverters) {
                if (c.per_level) {
                    all_met &= print_converter(c, std::string(c.figure) + "/" + level);
                }
            }
            for (const PairedCase& c : kComposeCases) {
                all_met &= print_paired(c, "BM_compose_frame/" + level, "BM_compose_memcpy", "memcpy of its cells",
                                        kComposeGoal);
            }
            for (const PairedCase& c : kGentleCases) {
                all_met &= print_paired(c, "BM_gentle_smoothing/" + level, "BM_gentle_copy", "copy of its bytes",
                                        kGentleGoal);
                const double* smoothing = figure("BM_gentle_smoothing/" + level + c.args);
                const double* copy = figure(std::string("BM_gentle_copy") + c.args);
                if (smoothing != nullptr && copy != nullptr) {
                    const double traffic = gentle_traffic(c.args);
                    std::printf("%28s %6.0f us  at the copy's speed (x %.0f)   %6.2f\n", "", *copy * traffic, traffic,
                                *smoothing / (*copy * traffic));
                }
                if (const double* show = figure("BM_gentle_show_frame/" + level + c.args)) {
                    std::printf("%28s %6.0f us  the show's frame (black outside its window)\n", "", *show);
                }
            }
        }
        return all_met;
    }

private:
    const double* figure(const std::string& name) const
    {
        const auto found = cpu_us_.find(name);
        return found == cpu_us_.end() ? nullptr : &found->second;
    }

    // A converter against its floor; true when left out by a filter.
    bool print_converter(const Converter& c, const std::string& name) const
    {
        const double* us = figure(name);
        const double* anchor = figure(kConverterAnchor);
        if (us == nullptr || anchor == nullptr) {
            return true;
        }
        const double floor = *anchor * c.bytes_moved / 8.0;
        char held_to[64];
        std::snprintf(held_to, sizeof held_to, "floor %.0f us (memcpy x %d/8)", floor, c.bytes_moved);
        const bool met = print_line(c.work, *us, held_to, *us / floor, kConverterGoal);
        for (const char* library : c.libraries) {
            if (library != nullptr && figure(library) != nullptr) {
                std::printf("%28s %6.0f us  %s\n", "", *figure(library), library + 3);
            }
        }
        return met;
    }

    // A case against its anchor with the same arguments; true when left out.
    bool print_paired(const PairedCase& c, const std::string& case_name, const std::string& anchor_name,
                      const char* anchor_work, double goal) const
    {
        const double* us = figure(case_name + c.args);
        const double* anchor = figure(anchor_name + c.args);
        if (us == nullptr || anchor == nullptr) {
            return true;
        }
        char held_to[64];
        std::snprintf(held_to, sizeof held_to, "%s %.0f us", anchor_work, *anchor);
        return print_line(c.work, *us, held_to, *us / *anchor, goal);
    }

    static bool print_line(const char* work, double us, const char* held_to, double ratio, double goal)
    {
        const bool met = ratio <= goal;
        std::printf("%-28s %6.0f us  %-30s %6.2f  <= %.1f  %s\n", work, us, held_to, ratio, goal, met ? "PASS" : "FAIL");
        return met;
    }

    std::vector<std::string> levels_;
    std::map<std::string, double> cpu_us_;
    int64_t repetitions_ = 0;
};

// The levels named by --row-loops=LEVEL[,LEVEL...] (taken out of the
// arguments), or every level this processor runs. Empty, after a line on
// stderr, when a level is not one this processor runs.
std::vector<std::string> row_loop_levels(std::vector<char*>& arguments)
{
    std::vector<std::string> runnable;
    for (const RowKernels* const* set = runnable_row_kernels(); *set != nullptr; ++set) {
        runnable.emplace_back((*set)->instruction_set);
    }
    const std::string flag = "--row-loops=";
    std::vector<std::string> named;
    for (auto it = arguments.begin() + 1; it != arguments.end();) {
        const std::string argument = *it;
        if (argument.compare(0, flag.size(), flag) != 0) {
            ++it;
            continue;
        }
        for (size_t start = flag.size(); start <= argument.size();) {
            const size_t comma = std::min(argument.find(',', start), argument.size());
            named.push_back(argument.substr(start, comma - start));
            start = comma + 1;
        }
        it = arguments.erase(it);
    }
    for (const std::string& level : named) {
        if (std::find(runnable.begin(), runnable.end(), level) == runnable.end()) {
            std::string list;
            for (const std::string& r : runnable) {
                list += (list.empty() ? "" : ", ") + r;
            }
            std::fprintf(stderr, "bench_converters: --row-loops=%s: this processor runs %s\n", level.c_str(),
                         list.c_str());
            return {};
        }
    }
    return named.empty() ? runnable : named;
}

void register_level(const std::string& level)
{
    const auto converter = [level](PixelConverter convert, int bytes_per_pixel) {
        return [level, convert, bytes_per_pixel](benchmark::State& state) {
            use_row_loops(level);
            run_converter(state, convert, bytes_per_pixel);
        };
    };
    benchmark::RegisterBenchmark(("BM_convert_pack24/" + level).c_str(), converter(convert_pack24, 3))
        ->ComputeStatistics("min", least);
    benchmark::RegisterBenchmark(("BM_convert_rgb565/" + level).c_str(), converter(convert_rgb565, 2))
        ->ComputeStatistics("min", least);
    benchmark::RegisterBenchmark(("BM_convert_rgb555/" + level).c_str(), converter(convert_rgb555, 2))
        ->ComputeStatistics("min", least);
    benchmark::RegisterBenchmark(("BM_gentle_smoothing/" + level).c_str(),
                                 [level](benchmark::State& state) {
                                     use_row_loops(level);
                                     run_gentle_smoothing(state);
                                 })
        ->Arg(32)->Arg(24)->Arg(16)->Arg(15)->ComputeStatistics("min", least);
    benchmark::RegisterBenchmark(("BM_gentle_show_frame/" + level).c_str(),
                                 [level](benchmark::State& state) {
                                     use_row_loops(level);
                                     run_gentle_smoothing(state, true);
                                 })
        ->Arg(32)->Arg(24)->Arg(16)->Arg(15)->ComputeStatistics("min", least);
    benchmark::RegisterBenchmark(("BM_compose_frame/" + level).c_str(),
                                 [level](benchmark::State& state) {
                                     use_row_loops(level);
                                     run_compose_frame(state);
                                 })
        ->Args({-5000, 1})->Args({-5000, 0})->Args({-400, 1})->Args({-400, 0})->ComputeStatistics("min", least);
}

}  // namespace

BENCHMARK(BM_memcpy_rows)->ComputeStatistics("min", least);
BENCHMARK(BM_convert_copy32)->ComputeStatistics("min", least);
BENCHMARK(BM_pixman_x8r8g8b8)->ComputeStatistics("min", least);
BENCHMARK(BM_libyuv_ARGBToRGB24)->ComputeStatistics("min", least);
BENCHMARK(BM_pixman_r8g8b8)->ComputeStatistics("min", least);
BENCHMARK(BM_libyuv_ARGBToRGB565)->ComputeStatistics("min", least);
BENCHMARK(BM_pixman_r5g6b5)->ComputeStatistics("min", least);
BENCHMARK(BM_libyuv_ARGBToARGB1555)->ComputeStatistics("min", least);
BENCHMARK(BM_pixman_x1r5g5b5)->ComputeStatistics("min", least);
BENCHMARK(BM_compose_memcpy)->Args({-5000, 1})->Args({-5000, 0})->Args({-400, 1})->Args({-400, 0})->ComputeStatistics("min", least);
BENCHMARK(BM_gentle_copy)->Arg(32)->Arg(24)->Arg(16)->Arg(15)->ComputeStatistics("min", least);

// Exit status 0 when every goal checked was met, 3 when one was missed, 64
// for row loops this processor does not run.
int main(int argc, char** argv)
{
    const RunFacts facts;
    // As the show does, before the pictures are written.
    advise_huge_pages(&image_a, sizeof image_a);
    advise_huge_pages(&image_b, sizeof image_b);
    std::vector<char*> arguments(argv, argv + argc);
    for (const char* argument : arguments) {
        if (std::strcmp(argument, "--help") == 0) {
            std::puts("bench_converters [--row-loops=LEVEL[,LEVEL...]] [benchmark flags]\n"
                      "  --row-loops  run the converters, the compositor and the gentle presentation with the\n"
                      "               row loops of these instruction sets (default: every one this processor runs)\n");
        }
    }
    const std::vector<std::string> levels = row_loop_levels(arguments);
    if (levels.empty()) {
        return 64;
    }
    for (const std::string& level : levels) {
        register_level(level);
    }
    // Many short repetitions by default (a few milliseconds, a few dozen
    // frames each), so that on a shared machine some run without another
    // process in between and the goals can take each figure's least; the
    // repetitions of all benchmarks in a random order, so that a busy spell
    // of the machine falls on all of them alike. Flags given on the command
    // line come later and win.
    char repetitions[] = "--benchmark_repetitions=100";
    char min_time[] = "--benchmark_min_time=0.002";
    char interleaving[] = "--benchmark_enable_random_interleaving=true";
    char aggregates_only[] = "--benchmark_report_aggregates_only=true";
    arguments.insert(arguments.begin() + 1, {repetitions, min_time, interleaving, aggregates_only});
    argc = static_cast<int>(arguments.size());
    argv = arguments.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    ComparingReporter reporter(levels);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const bool all_met = reporter.print_goals();
    facts.print(levels);
    benchmark::Shutdown();
    return all_met ? 0 : 3;
}
