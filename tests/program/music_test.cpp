/*
 * Checks the music functions against the fake platform, mainly through the exact list of library
 * calls they make. ProgramTest clears the fake and the program state before each test; a test then
 * sets the fake's answers, opens the music and compares calls, handle or spectrum. The answers
 * must be set before the call that uses them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "show/music/music.h"
#include "program_test.h"

namespace {

using MusicTest = ProgramTest;

class MusicVersionTest : public ProgramTest, public ::testing::WithParamInterface<DWORD> {};

TEST_P(MusicVersionTest, AnyOtherVersionShowsTheMessageAndOpensNothing)
{
    fake::set_bass_version(GetParam());
    HSTREAM stream = 99;
    EXPECT_FALSE(music_open("x.ogg", &stream));
    // One message box with OK alone (MB_OK), owned by no window.
    EXPECT_EQ(fake::calls(), (std::vector<std::string>{
                                 "BASS_GetVersion",
                                 "MessageBoxA(null,BASS version 2.1 was not loaded,Incorrect BASS.DLL,0x0)"}));
}

// The first four values each differ from 0x10002 in one 16-bit half, and 0x20001 has its halves
// swapped, so a check of one half alone would fail here.
INSTANTIATE_TEST_SUITE_P(Music, MusicVersionTest,
                         ::testing::Values(DWORD{0x10001}, DWORD{0x10003}, DWORD{0x20002}, DWORD{0x00002},
                                           DWORD{0x20001}, DWORD{0}, DWORD{0xFFFFFFFF}));

TEST_F(MusicTest, OpeningStartsTheDeviceForTheForegroundWindowAndMakesTheStream)
{
    HSTREAM stream = 0;
    EXPECT_TRUE(music_open("brumlin121004-skavremix.ogg", &stream));
    EXPECT_EQ(stream, 1u);
    EXPECT_EQ(fake::calls(), (std::vector<std::string>{
                                 "BASS_GetVersion", "GetForegroundWindow", "BASS_Init(1,44100,0,foreground,null)",
                                 "BASS_StreamCreateFile(0,brumlin121004-skavremix.ogg,0,0,0)"}));
    EXPECT_EQ(fake::count("MessageBoxA"), 0u);
}

// A failed device start is not reported through the return value, which stays true; the caller can
// tell only from the handle of 0.
TEST_F(MusicTest, NoDeviceMeansNoStreamYetOpeningGoesOn)
{
    fake::answer("BASS_Init", FALSE);
    HSTREAM stream = 42;
    EXPECT_TRUE(music_open("brumlin121004-skavremix.ogg", &stream));
    EXPECT_EQ(stream, 0u);
}

TEST_F(MusicTest, EachStepMakesItsLibraryCall)
{
    HSTREAM stream = 0;
    fake::set_stream_handle(7);
    ASSERT_TRUE(music_open("m.ogg", &stream));
    // Drops the calls made while opening, so the list below starts with the mute.
    fake::clear_calls();
    music_mute();
    music_start(stream);
    fetch_spectrum(stream);
    music_stop(stream);
    music_restart(stream);
    music_close();
    EXPECT_EQ(fake::calls(),
              (std::vector<std::string>{"BASS_SetVolume(0)", "BASS_ChannelPlay(7,0)", "BASS_ChannelGetData(7,place,0x80000002)",
                                        "BASS_ChannelStop(7)", "BASS_ChannelPlay(7,1)", "BASS_Stop", "BASS_Free"}));
}

TEST_F(MusicTest, FetchFillsTheSpectrumFromThePlayingMusic)
{
    HSTREAM stream = 0;
    ASSERT_TRUE(music_open("m.ogg", &stream));
    // Fetches are numbered from 0, so the second one writes 1 * 1024 + k: 1024 in bin 0 and 2047
    // in bin 1023. Values left from the first fetch would be 0 and 1023.
    fake::set_spectrum([](uint64_t fetch, float* bins) {
        for (int k = 0; k < 1024; ++k) {
            bins[k] = static_cast<float>(fetch * 1024 + k);
        }
    });
    fetch_spectrum(stream);
    fetch_spectrum(stream);
    EXPECT_EQ(spectrum.bins[0], 1024.0f);
    EXPECT_EQ(spectrum.bins[1023], 2047.0f);
}

TEST_F(MusicTest, WithoutAStreamTheSpectrumKeepsItsValues)
{
    fake::set_stream_handle(0);
    HSTREAM stream = 0;
    ASSERT_TRUE(music_open("missing.ogg", &stream));
    ASSERT_EQ(stream, 0u);
    std::fill(std::begin(spectrum.bins), std::end(spectrum.bins), 0.25f);
    fetch_spectrum(stream);
    EXPECT_TRUE(std::all_of(std::begin(spectrum.bins), std::end(spectrum.bins), [](float v) { return v == 0.25f; }));
    // The fetch is still attempted with handle 0; it is the library call that leaves the bins
    // alone.
    EXPECT_EQ(fake::count("BASS_ChannelGetData(0,place,0x80000002)"), 1u);
}

}  // namespace
