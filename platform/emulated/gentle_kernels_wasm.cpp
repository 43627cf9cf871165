// The page (WebAssembly with 128-bit SIMD, -msimd128): the gentle
// presentation's rows on eight 16-bit lanes.
#include <wasm_simd128.h>

#include "platform/emulated/gentle_kernels.h"
#include "platform/emulated/gentle_lanes.h"

namespace emulated {
namespace {

struct Simd128Lanes {
    typedef v128_t V;
    static constexpr int kLanes = 8;

    static V splat(int16_t v) { return wasm_i16x8_splat(v); }
    static V share(int16_t v) { return splat(v); }
    static V load(const int16_t* p) { return wasm_v128_load(p); }
    static void store(int16_t* p, V v) { wasm_v128_store(p, v); }
    // Eight bytes widened to lanes and moved to the stages' units.
    static V load_level(const uint8_t* p) { return wasm_i16x8_shl(wasm_u16x8_load8x8(p), kGentleLevelShift); }
    static void store_levels(uint8_t* p, V v) { wasm_v128_store64_lane(p, wasm_u8x16_narrow_i16x8(v, v), 0); }
    static V load_word(const uint8_t* p) { return wasm_v128_load(p); }
    static void store_word(uint8_t* p, V v) { wasm_v128_store(p, v); }
    static V add(V a, V b) { return wasm_i16x8_add(a, b); }
    static V sub(V a, V b) { return wasm_i16x8_sub(a, b); }
    static V subs(V a, V b) { return wasm_i16x8_sub_sat(a, b); }
    static V mulhrs(V a, V b) { return wasm_i16x8_q15mulr_sat(a, b); }
    static V level(V v) { return mulhrs(v, splat(1 << (15 - kGentleLevelShift))); }
    static V mullo(V a, V b) { return wasm_i16x8_mul(a, b); }
    static V factor(int16_t k) { return splat(k); }
    // Each pixel's red (the third of its four lanes) in its first three, 0
    // in the fourth (a lane of the second vector, 0).
    static V pixel_reds(V v) { return wasm_i16x8_shuffle(v, wasm_i16x8_splat(0), 2, 2, 2, 8, 6, 6, 6, 8); }
    // Each lane's low or high byte (unsigned) times k (below 128), in the
    // lane.
    template <int k>
    static V mul_low_bytes(V v)
    {
        return wasm_i16x8_mul(wasm_v128_and(v, wasm_i16x8_splat(0xFF)), wasm_i16x8_splat(k));
    }
    template <int k>
    static V mul_high_bytes(V v) { return wasm_i16x8_mul(wasm_u16x8_shr(v, 8), wasm_i16x8_splat(k)); }
    static V min(V a, V b) { return wasm_i16x8_min(a, b); }
    static V max(V a, V b) { return wasm_i16x8_max(a, b); }
    // The larger of each pair of bytes, taken unsigned.
    static V max_bytes(V a, V b) { return wasm_u8x16_max(a, b); }
    static V and_(V a, V b) { return wasm_v128_and(a, b); }
    static V or_(V a, V b) { return wasm_v128_or(a, b); }
    template <int n>
    static V shl(V v) { return wasm_i16x8_shl(v, n); }
    template <int n>
    static V shr(V v) { return wasm_u16x8_shr(v, n); }
};

const GentleKernels simd128_gentle_kernels = {"simd128", gentle_bgrx<Simd128Lanes>, gentle_bgr<Simd128Lanes>,
                                              gentle_rgb565<Simd128Lanes>, gentle_rgb555<Simd128Lanes>};

}  // namespace

const GentleKernels* const* runnable_gentle_kernels()
{
    // The null ends the walks in gentle_kernel_choice.cpp; with one entry before it, that entry is
    // also the fastest.
    static const GentleKernels* const sets[] = {&simd128_gentle_kernels, nullptr};
    return sets;
}

}  // namespace emulated
