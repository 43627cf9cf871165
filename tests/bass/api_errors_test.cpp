// The library's calls when there is nothing to act on: before BASS_Init,
// with handle 0, an unknown or a freed handle, after BASS_Free, with
// arguments it does not take. Each fails and leaves the caller's buffer as
// it was.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/bass/bass_test_support.h"

namespace bass_test {
namespace {

// BASS_ChannelGetData answers a byte count on success, 1024 floats * 4 = 4096 for the FFT request,
// so all ones cannot be mistaken for a result.
constexpr DWORD kFailed = 0xFFFFFFFFu;
// Filled into a buffer before a call that must fail. 7 is exact in a float, so the later
// comparison can be for equality.
constexpr float kUntouched = 7.0f;

const std::string& music_path() {
    // Encoded on the first call and shared by the tests after it. Half a second is long enough for
    // the spectrum taken at 200 ms, and the tone sits in bin 16, which the peak checks look for.
    static const std::string path = write_vorbis("errors.ogg", 2, 44100, 0.5, tone(16, 0.5));
    return path;
}

// Every call that takes a stream handle fails for `handle` and writes nothing.
void expect_channel_calls_fail(HSTREAM handle) {
    // Callers loop over several handles, so a failure has to name the one it belongs to.
    SCOPED_TRACE(testing::Message() << "handle " << handle);
    EXPECT_FALSE(BASS_ChannelPlay(handle, FALSE));
    EXPECT_FALSE(BASS_ChannelPlay(handle, TRUE));
    EXPECT_FALSE(BASS_ChannelStop(handle));
    Spectrum spectrum;
    spectrum.fill(kUntouched);
    EXPECT_EQ(BASS_ChannelGetData(handle, spectrum.data(), BASS_DATA_FFT2048), kFailed);
    // ASSERT stops at the first changed value instead of reporting up to 1024 of them. It leaves
    // only this helper, so the caller's loop goes on to its next handle.
    for (float value : spectrum) ASSERT_EQ(value, kUntouched);
}

// The low 16 bits hold 2 and the high 16 bits hold 1, read as 2.1.
TEST(BassVersion, ReportsVersionTwoPointOne) { EXPECT_EQ(BASS_GetVersion(), 0x10002u); }

TEST(BassClosed, EveryCallFailsBeforeInit) {
    EXPECT_EQ(BASS_StreamCreateFile(FALSE, music_path().c_str(), 0, 0, 0), 0u);
    EXPECT_FALSE(BASS_SetVolume(0));
    EXPECT_FALSE(BASS_Stop());
    EXPECT_FALSE(BASS_Free());
    for (HSTREAM handle : {0u, 1u, 2u, 0xFFFFFFFFu}) expect_channel_calls_fail(handle);
}

TEST(BassClosed, EveryCallFailsAfterFree) {
    bass::select_output(bass::OutputKind::virtual_clock);
    ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));
    const HSTREAM stream = BASS_StreamCreateFile(FALSE, music_path().c_str(), 0, 0, 0);
    ASSERT_NE(stream, 0u);
    // The stream is left playing, so BASS_Free also has to succeed with a stream in use.
    ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
    ASSERT_TRUE(BASS_Free());

    EXPECT_FALSE(BASS_Free());
    EXPECT_FALSE(BASS_Stop());
    // 50 is a volume the open library accepts, so the refusal comes from the library being closed.
    EXPECT_FALSE(BASS_SetVolume(50));
    EXPECT_EQ(BASS_StreamCreateFile(FALSE, music_path().c_str(), 0, 0, 0), 0u);
    expect_channel_calls_fail(stream);
}

class BassOpen : public VirtualOutputTest {};

TEST_F(BassOpen, ChannelCallsFailForHandlesThatAreNotStreams) {
    // A handle of an earlier session stays unknown in the next one.
    const HSTREAM earlier = BASS_StreamCreateFile(FALSE, music_path().c_str(), 0, 0, 0);
    ASSERT_NE(earlier, 0u);
    reopen();
    const HSTREAM current = BASS_StreamCreateFile(FALSE, music_path().c_str(), 0, 0, 0);
    ASSERT_NE(current, 0u);
    ASSERT_TRUE(BASS_ChannelPlay(current, FALSE));
    // 200 ms lies inside the half second of music, so the current stream is still sounding when
    // the other handles are tried.
    advance_to(200);

    // The earlier handle must differ from the current one to fail here, so a session may not hand
    // out the numbers of the one before it.
    for (HSTREAM handle : {0u, earlier, current + 1, 0xFFFFFFFFu}) expect_channel_calls_fail(handle);
    // and the real stream is unharmed
    EXPECT_EQ(peak_bin(fetch(current)), 16u);
}

TEST_F(BassOpen, GetDataAnswersOnlyTheFft2048Request) {
    const HSTREAM stream = BASS_StreamCreateFile(FALSE, music_path().c_str(), 0, 0, 0);
    ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
    advance_to(200);
    // 4096 is the size of the answer in bytes, yet it is refused as a request; so is the right
    // request with one more bit set.
    for (DWORD length : {0u, 4096u, 0x80000000u, 0x80000001u, 0x80000003u, BASS_DATA_FFT2048 | 0x10u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(testing::Message() << std::hex << length);
        Spectrum spectrum;
        spectrum.fill(kUntouched);
        EXPECT_EQ(BASS_ChannelGetData(stream, spectrum.data(), length), kFailed);
        for (float value : spectrum) ASSERT_EQ(value, kUntouched);
    }
    // The length is the accepted one here, so the null buffer alone makes the call fail.
    EXPECT_EQ(BASS_ChannelGetData(stream, nullptr, BASS_DATA_FFT2048), kFailed);
}

TEST_F(BassOpen, SecondInitFailsAndKeepsTheOpenLibrary) {
    const HSTREAM stream = BASS_StreamCreateFile(FALSE, music_path().c_str(), 0, 0, 0);
    // The stream is made before this call and played after it, which shows that the refused call
    // closes nothing.
    EXPECT_FALSE(BASS_Init(1, 44100, 0, nullptr, nullptr));
    ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
    advance_to(200);
    EXPECT_EQ(peak_bin(fetch(stream)), 16u);
}

TEST_F(BassOpen, VolumeAboveAHundredIsRefused) {
    for (DWORD volume : {0u, 1u, 99u, 100u}) EXPECT_TRUE(BASS_SetVolume(volume)) << volume;
    // The limit lies between 100 and 101. The argument is unsigned, so a caller's -1 arrives as
    // 0xFFFFFFFF and is refused as too large.
    for (DWORD volume : {101u, 1000u, 0xFFFFFFFFu}) EXPECT_FALSE(BASS_SetVolume(volume)) << volume;
}

TEST_F(BassOpen, StopSilencesEveryStream) {
    const HSTREAM first = BASS_StreamCreateFile(FALSE, music_path().c_str(), 0, 0, 0);
    const HSTREAM second = BASS_StreamCreateFile(FALSE, music_path().c_str(), 0, 0, 0);
    ASSERT_TRUE(BASS_ChannelPlay(first, FALSE));
    ASSERT_TRUE(BASS_ChannelPlay(second, FALSE));
    advance_to(200);
    ASSERT_TRUE(BASS_Stop());
    // fetch() expects the full 4096 bytes, so a stopped stream still answers, with zeros, and its
    // handle stays valid.
    EXPECT_TRUE(all_zero(fetch(first)));
    EXPECT_TRUE(all_zero(fetch(second)));
    // The music lasts 500 ms, so a stream that was still playing would be heard between 200 and
    // 400 ms.
    advance_to(400);
    EXPECT_TRUE(all_zero(heard_between(200, 400)));
    EXPECT_TRUE(BASS_Free());
}

// BASS device numbers: -1 the default device, 0 no sound, 1 the first
// device; there is no other.
TEST(BassInit, TakesTheDefaultNoSoundAndFirstDevice) {
    bass::select_output(bass::OutputKind::virtual_clock);
    struct Case {
        int device;
        bool opens;
    };
    for (const Case& c : {Case{-1, true}, Case{0, true}, Case{1, true}, Case{2, false}, Case{-2, false}}) {
        SCOPED_TRACE(c.device);
        EXPECT_EQ(BASS_Init(c.device, 44100, 0, nullptr, nullptr) != FALSE, c.opens);
        // BASS_Free succeeds just when the case opened the library. It also closes it for the next
        // case, whose BASS_Init would otherwise be refused as a second one.
        EXPECT_EQ(BASS_Free() != FALSE, c.opens);
    }
}

}  // namespace
}  // namespace bass_test
