// One frame (1,024 rows of 1,280 pixels) through each converter, beside
// memcpy, libyuv's row converters and pixman's blitter for the same layouts;
// the compositor beside a plain copy of the same rows. Ends with a table of
// each figure, its anchor and their ratio.
#include <benchmark/benchmark.h>
#include <libyuv/convert_from_argb.h>
#include <pixman.h>

#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "show/compose/compose_frame.h"
#include "show/compose/frame_buffer.h"
#include "show/display/pixel_converters.h"
#include "show/images/sample_stores.h"
#include "show/rows/row_kernels.h"
#include "show/run/show_state.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 1024;

struct Frame {
    std::vector<uint32_t> source;
    std::vector<uint8_t> surface;
    size_t pitch;

    explicit Frame(int bytes_per_pixel)
        : source(static_cast<size_t>(kWidth) * kHeight),
          surface(static_cast<size_t>(kWidth * 4 + 64) * kHeight),
          pitch(static_cast<size_t>(kWidth) * bytes_per_pixel + 64)
    {
        uint32_t seed = 12345;
        for (uint32_t& p : source) {
            seed = seed * 1664525u + 1013904223u;
            p = seed >> 8;
        }
    }
};

void run_converter(benchmark::State& state, PixelConverter convert, int bytes_per_pixel)
{
    Frame frame(bytes_per_pixel);
    for (auto _ : state) {
        for (int r = 0; r < kHeight; ++r) {
            convert(frame.surface.data() + r * frame.pitch, frame.source.data() + r * kWidth, kWidth);
        }
        benchmark::DoNotOptimize(frame.surface.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_convert_copy32(benchmark::State& state) { run_converter(state, convert_copy32, 4); }
void BM_convert_pack24(benchmark::State& state) { run_converter(state, convert_pack24, 3); }
void BM_convert_rgb565(benchmark::State& state) { run_converter(state, convert_rgb565, 2); }
void BM_convert_rgb555(benchmark::State& state) { run_converter(state, convert_rgb555, 2); }

void BM_memcpy_rows(benchmark::State& state)
{
    run_converter(
        state, [](void* d, const uint32_t* s, uint32_t n) { std::memcpy(d, s, n * 4u); }, 4);
}

void run_libyuv(benchmark::State& state, int bytes_per_pixel,
                int (*convert)(const uint8_t*, int, uint8_t*, int, int, int))
{
    Frame frame(bytes_per_pixel);
    for (auto _ : state) {
        convert(reinterpret_cast<const uint8_t*>(frame.source.data()), kWidth * 4, frame.surface.data(),
                static_cast<int>(frame.pitch), kWidth, kHeight);
        benchmark::DoNotOptimize(frame.surface.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_libyuv_ARGBToRGB24(benchmark::State& state) { run_libyuv(state, 3, libyuv::ARGBToRGB24); }
void BM_libyuv_ARGBToRGB565(benchmark::State& state) { run_libyuv(state, 2, libyuv::ARGBToRGB565); }
void BM_libyuv_ARGBToARGB1555(benchmark::State& state) { run_libyuv(state, 2, libyuv::ARGBToARGB1555); }

void run_pixman(benchmark::State& state, pixman_format_code_t format, int bytes_per_pixel)
{
    Frame frame(bytes_per_pixel);
    pixman_image_t* source =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, frame.source.data(), kWidth * 4);
    pixman_image_t* destination = pixman_image_create_bits(
        format, kWidth, kHeight, reinterpret_cast<uint32_t*>(frame.surface.data()), static_cast<int>(frame.pitch));
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, destination, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::DoNotOptimize(frame.surface.data());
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

// The panorama window: a full view and a transition, grey and red.
void BM_compose_frame(benchmark::State& state)
{
    const int32_t scroll_offset = static_cast<int32_t>(state.range(0));
    const int32_t coin = static_cast<int32_t>(state.range(1));
    for (int i = 0; i < kSlideCount; ++i) {
        playlist.slots[i].width = i % 2 == 0 ? kImageAWidth : kImageBWidth;
    }
    for (uint32_t i = 0; i < 700 * 10194; ++i) {
        image_a.cells[i] = i & 0xFF;
        image_b.cells[i] = (i * 7) & 0x6F;
    }
    show_state.current_slot = 0;
    show_state.next_slot = 1;
    show_state.slide_time = (kImageAWidth + scroll_offset) << kScrollShift;
    const FrameGains gains = {40000, 30000};
    for (auto _ : state) {
        compose_frame(scroll_offset, coin, gains);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWindowWidth * kWindowHeight);
}

// The anchor of the compositor: the same rows of samples copied unchanged to
// the same place in the frame.
void BM_compose_memcpy(benchmark::State& state)
{
    const ptrdiff_t scroll = (kImageAWidth - 5000) + 1;
    for (auto _ : state) {
        for (ptrdiff_t r = 0; r < kWindowHeight; ++r) {
            std::memcpy(frame_buffer.pixels + (kWindowTop + r) * kFrameWidth + kWindowLeft,
                        image_a.cells + r * kImageAWidth + scroll, kWindowWidth * 4);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWindowWidth * kWindowHeight);
}

// Each figure beside its anchor, after the run: the least CPU time per frame
// of the repetitions (the machine is shared; the least is the work itself),
// the ratio and the goal it is held to.
struct Comparison {
    const char* work;
    const char* figure;
    const char* anchor;
    double goal;
};

const Comparison kComparisons[] = {
    {"32-bit copy", "BM_convert_copy32", "BM_memcpy_rows", 1.05},
    {"24-bit pack", "BM_convert_pack24", "BM_libyuv_ARGBToRGB24", 1.0},
    {"5-6-5", "BM_convert_rgb565", "BM_pixman_r5g6b5", 0.8},
    {"5-5-5", "BM_convert_rgb555", "BM_libyuv_ARGBToARGB1555", 0.5},
    {"compose, one picture, grey", "BM_compose_frame/-5000/1", "BM_compose_memcpy", 1.3},
    {"compose, one picture, red", "BM_compose_frame/-5000/0", "BM_compose_memcpy", 1.3},
    {"compose, transition, grey", "BM_compose_frame/-400/1", "BM_compose_memcpy", 1.3},
    {"compose, transition, red", "BM_compose_frame/-400/0", "BM_compose_memcpy", 1.3},
};

double least(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}

class ComparingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min") {
                cpu_us_[run.run_name.str()] = run.GetAdjustedCPUTime() / 1000.0;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void print_comparisons() const
    {
        std::printf("\n%-28s %10s  %-26s %10s  %6s  %s\n", "work", "ombrix", "anchor", "anchor", "ratio", "goal");
        for (const Comparison& c : kComparisons) {
            const auto figure = cpu_us_.find(c.figure);
            const auto anchor = cpu_us_.find(c.anchor);
            if (figure == cpu_us_.end() || anchor == cpu_us_.end()) {
                continue;  // left out by a filter
            }
            const double ratio = figure->second / anchor->second;
            std::printf("%-28s %7.0f us  %-26s %7.0f us  %6.2f  <= %.2f %s\n", c.work, figure->second,
                        c.anchor + 3, anchor->second, ratio, c.goal, ratio <= c.goal ? "met" : "MISSED");
        }
        std::printf("row loops: %s\n", row_kernels.instruction_set);
    }

private:
    std::map<std::string, double> cpu_us_;
};

}  // namespace

BENCHMARK(BM_memcpy_rows)->ComputeStatistics("min", least);
BENCHMARK(BM_convert_copy32)->ComputeStatistics("min", least);
BENCHMARK(BM_pixman_x8r8g8b8)->ComputeStatistics("min", least);
BENCHMARK(BM_convert_pack24)->ComputeStatistics("min", least);
BENCHMARK(BM_libyuv_ARGBToRGB24)->ComputeStatistics("min", least);
BENCHMARK(BM_pixman_r8g8b8)->ComputeStatistics("min", least);
BENCHMARK(BM_convert_rgb565)->ComputeStatistics("min", least);
BENCHMARK(BM_libyuv_ARGBToRGB565)->ComputeStatistics("min", least);
BENCHMARK(BM_pixman_r5g6b5)->ComputeStatistics("min", least);
BENCHMARK(BM_convert_rgb555)->ComputeStatistics("min", least);
BENCHMARK(BM_libyuv_ARGBToARGB1555)->ComputeStatistics("min", least);
BENCHMARK(BM_pixman_x1r5g5b5)->ComputeStatistics("min", least);
BENCHMARK(BM_compose_memcpy)->ComputeStatistics("min", least);
BENCHMARK(BM_compose_frame)->Args({-5000, 1})->Args({-5000, 0})->Args({-400, 1})->Args({-400, 0})->ComputeStatistics("min", least);

int main(int argc, char** argv)
{
    // Many short repetitions by default, so that the table can take each
    // figure's least; flags given on the command line come later and win.
    std::vector<char*> arguments(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=40";
    char min_time[] = "--benchmark_min_time=0.01";
    char aggregates_only[] = "--benchmark_report_aggregates_only=true";
    arguments.insert(arguments.begin() + 1, {repetitions, min_time, aggregates_only});
    argc = static_cast<int>(arguments.size());
    argv = arguments.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    ComparingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_comparisons();
    benchmark::Shutdown();
    return 0;
}
