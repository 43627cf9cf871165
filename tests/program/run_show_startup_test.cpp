/*
 * Follows the program from its first call to its exit status: the order of start-up, the effect of
 * each dialog box, the early exits, and shows that run without a display or without music. Tests
 * script the fakes, call run() and compare the log of calls. Where state has to be seen in the
 * middle of a run, a callback on a chosen call looks at it and sets a flag, so a callback that
 * never ran fails the test. Nearly every script presses Escape at an early poll, because the show
 * loops by default and would not end by its length.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "show/compose/counter_overlay.h"
#include "show/display/presenter.h"
#include "show/images/sample_stores.h"
#include "show/music/gains.h"
#include "show/music/music.h"
#include "show/resources/resource_ids.h"
#include "show/run/show_state.h"
#include "show_test.h"

namespace {

using StartUpTest = ShowTest;

TEST_F(StartUpTest, OnePassFromStartToExitInOrder)
{
    // The seed, the slide start, the show start and the reading of the only pass, in this order.
    // The pass at 5100 thus has a slide time of 100 and a show time of 99, since the two starts
    // are read one after the other.
    fake::set_clock_readings({4242, 5000, 5001, 5100});
    fake::press_key_at_polls(VK_ESCAPE, {0});

    EXPECT_EQ(run(), 0);

    const std::vector<std::string>& calls = fake::calls();
    ASSERT_GE(calls.size(), 6u);
    EXPECT_EQ(joined(fake::calls(0, 6)), joined({"timeGetTime", "BASS_GetVersion", "GetForegroundWindow",
                                                         "BASS_Init(1,44100,0,foreground,null)",
                                                         "BASS_StreamCreateFile(0,brumlin121004-skavremix.ogg,0,0,0)",
                                                         "DialogBoxParamA(instance,#101,null,procedure,0)"}));
    EXPECT_EQ(fake::check_order({"EndDialog(dialog,1)", "GetModuleHandleA(null)", "LoadLibraryA(ddraw.dll)",
                                 "primary.GetPixelFormat(32)", "BASS_ChannelPlay(1,0)"}),
              "");
    const std::ptrdiff_t music_start = fake::find("BASS_ChannelPlay(1,0)");
    ASSERT_GE(music_start, 0);
    // From here to the end the log must match call for call. The first two clock readings after
    // the music starts set the slide and show start, and the third opens the pass. The two lines
    // after DestroyWindow are the window procedure handling WM_DESTROY during that call.
    EXPECT_EQ(joined(fake::calls(static_cast<size_t>(music_start), calls.size())),
              joined({"BASS_ChannelPlay(1,0)",
                      "timeGetTime",
                      "timeGetTime",
                      "timeGetTime",
                      "BASS_ChannelGetData(1,place,0x80000002)",
                      "GetAsyncKeyState(VK_PAUSE)",
                      "primary.IsLost",
                      "backbuffer.Lock(null,place,0x1,null)",
                      "backbuffer.Unlock(place)",
                      "primary.Flip(null,0x1)",
                      "GetAsyncKeyState(VK_ESCAPE)",
                      "BASS_Stop",
                      "BASS_Free",
                      "primary.Release",
                      "ddraw.Release",
                      "DestroyWindow(window)",
                      "WndProc(window,WM_DESTROY,0,0)",
                      "DefWindowProcA(window,WM_DESTROY,0,0)",
                      "UnregisterClassA(ombrix,instance)",
                      "ShowCursor(1)"}));
    // Sound is on by default, and the volume is then left alone.
    EXPECT_EQ(fake::count("BASS_SetVolume"), 0u);
    EXPECT_EQ(show_state.slide_start, 5000u);
    EXPECT_EQ(show_state.show_start, 5001u);
    EXPECT_EQ(show_state.show_time, 99);
    EXPECT_EQ(show_state.slide_time, 100);
}

TEST_F(StartUpTest, PicturesAndSlotsAreReadyBeforeTheLibraryIsAsked)
{
    fake::press_key_at_polls(VK_ESCAPE, {0});
    bool checked = false;
    // BASS_GetVersion is the second call of a run, right after the seed is read, so whatever holds
    // here was set up before the library and the dialog had any part in it.
    fake::when_called("BASS_GetVersion", 1, [&] {
        checked = true;
        EXPECT_EQ(show_settings.fullscreen, 1);
        EXPECT_EQ(show_settings.sound, 1);
        EXPECT_EQ(show_settings.loop, 1);
        EXPECT_EQ(show_settings.brighter, 0);
        EXPECT_TRUE(show_state.running);
        EXPECT_EQ(show_state.current_slot, 0);
        EXPECT_EQ(show_state.next_slot, 1);
        for (int i = 0; i < kSlideCount; ++i) {
            EXPECT_EQ(slide_catalogue.rows[i].width, kSlideWidths[i]) << "row " << i;
            EXPECT_EQ(playlist.slots[i].width, kSlideWidths[i]) << "slot " << i;
        }
        EXPECT_EQ(digit_strip.cells[0], 255u) << "digit strip decoded";
        EXPECT_EQ(digit_strip.cells[15 * 512 + 38], 0u) << "digit strip decoded";
        // One cell above zero is enough to show that the store was filled; the pictures' contents
        // are not compared.
        EXPECT_NE(*std::max_element(image_a.cells, image_a.cells + 10192 * 539), 0u) << "image A decoded";
        EXPECT_NE(*std::max_element(image_b.cells, image_b.cells + 10194 * 539), 0u) << "image B decoded";
    });
    EXPECT_EQ(run(), 0);
    // The expectations above count only if the callback ran.
    EXPECT_TRUE(checked);
}

TEST_F(StartUpTest, ShowStateIsSetUpAfterTheMusicStarts)
{
    // Leaves values from an earlier show behind: without them, a show that never reset its state
    // could pass on zeros that were there already.
    std::fill(std::begin(smoothed_spectrum.bins), std::end(smoothed_spectrum.bins), 3.0f);
    std::fill(std::begin(frame_counter.digits), std::end(frame_counter.digits), 7);
    show_state.counter_overlay = 1;
    fake::press_key_at_polls(VK_ESCAPE, {0});
    bool checked = false;
    // The first spectrum read is the last moment to see the cleared values, before the first pass
    // smooths a spectrum into the bins and counts a frame.
    fake::when_called("BASS_ChannelGetData", 1, [&] {
        checked = true;
        EXPECT_TRUE(std::all_of(std::begin(smoothed_spectrum.bins), std::end(smoothed_spectrum.bins),
                                [](float v) { return v == 0.0f; }));
        for (int place = 0; place < 15; ++place) {
            EXPECT_EQ(frame_counter.digits[place], 0) << "place " << place;
        }
        EXPECT_EQ(show_state.counter_overlay, 0);
        EXPECT_EQ(show_state.brightness, 1.0f);
    });
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(checked);
}

// One way for the program to exit. The calls in present must appear in that order, while those in
// absent_prefixes must not appear at all, whatever their arguments.
struct ExitCase {
    const char* name;
    std::function<void()> script;
    int status;
    std::vector<std::string> present;
    std::vector<std::string> absent_prefixes;
};

class ExitStatusTest : public ShowTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitStatusTest, EndsWithItsStatusAndOnlyTheCallsItNeeds)
{
    const ExitCase& c = GetParam();
    // Ends the show in its first pass for the cases that get that far; the cases that leave
    // earlier never poll the key.
    fake::press_key_at_polls(VK_ESCAPE, {0});
    c.script();
    EXPECT_EQ(run(), c.status);
    EXPECT_EQ(fake::check_order(c.present), "");
    for (const std::string& prefix : c.absent_prefixes) {
        EXPECT_EQ(fake::count(prefix), 0u) << prefix << "\n" << fake::dump_calls();
    }
}

// Calls made only once the dialog has let the show go on. BASS_Init and BASS_StreamCreateFile are
// not among them, because they come before the dialog and a cancelled run makes them too.
const std::vector<std::string> kNothingOfTheShow = {"LoadLibraryA", "BASS_ChannelPlay", "BASS_SetVolume",
                                                    "BASS_Stop",    "BASS_Free",        "GetAsyncKeyState",
                                                    "ShowCursor",   "UnregisterClassA", "BASS_ChannelGetData"};

// Takes the first list by value, so the shared list stays as it is for the other cases.
std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Status 0 is a show that ran, 1 a cancelled dialog and 2 a library of the wrong version. A newer
// library is refused just as an older one is. A dialog that cannot be made returns -1, which does
// not count as the 0 of a cancelled one, so the show runs full screen with its sound on.
INSTANTIATE_TEST_SUITE_P(
    Show, ExitStatusTest,
    ::testing::Values(
        ExitCase{"ok", [] {}, 0, {"EndDialog(dialog,1)", "LoadLibraryA(ddraw.dll)", "BASS_ChannelPlay(1,0)", "BASS_Free"}, {}},
        ExitCase{"dialog_cancelled",
                 [] { fake::set_dialog_script({fake::command(IDCANCEL)}); },
                 1,
                 {"EndDialog(dialog,0)"},
                 kNothingOfTheShow},
        ExitCase{"settings_changed_then_cancelled",
                 [] {
                     // The boxes are read as they are clicked, before the dialog ends; cancelling
                     // must still give status 1.
                     fake::set_dialog_script(
                         {fake::click(IDC_LOOP), fake::click(IDC_BRIGHTER), fake::command(IDCANCEL)});
                 },
                 1,
                 {"IsDlgButtonChecked(dialog," + std::to_string(IDC_LOOP) + ")",
                  "IsDlgButtonChecked(dialog," + std::to_string(IDC_BRIGHTER) + ")", "EndDialog(dialog,0)"},
                 kNothingOfTheShow},
        ExitCase{"older_library",
                 [] { fake::set_bass_version(0x10001); },
                 2,
                 {"BASS_GetVersion", "MessageBoxA(null,BASS version 2.1 was not loaded,Incorrect BASS.DLL,0x0)"},
                 with(kNothingOfTheShow, {"BASS_Init", "BASS_StreamCreateFile", "DialogBoxParamA"})},
        ExitCase{"newer_library",
                 [] { fake::set_bass_version(0x20004); },
                 2,
                 {"MessageBoxA(null,BASS version 2.1 was not loaded,Incorrect BASS.DLL,0x0)"},
                 with(kNothingOfTheShow, {"BASS_Init", "DialogBoxParamA"})},
        ExitCase{"dialog_cannot_be_made",
                 [] { fake::answer("DialogBoxParamA", -1); },
                 0,
                 {"DialogBoxParamA(instance,#101,null,procedure,0)", "ddraw.SetDisplayMode(1280,1024,32)",
                  "BASS_ChannelPlay(1,0)", "BASS_Free"},
                 {"BASS_SetVolume", "AdjustWindowRect"}}),
    [](const ::testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.name); });

TEST_F(StartUpTest, VersionMismatchMakesNoOtherCall)
{
    fake::set_bass_version(0x10003);
    EXPECT_EQ(run(), 2);
    // Compares the whole log: after a refused version there is no clean-up, since nothing has been
    // opened yet.
    EXPECT_EQ(fake::calls(), (std::vector<std::string>{
                                 "timeGetTime", "BASS_GetVersion",
                                 "MessageBoxA(null,BASS version 2.1 was not loaded,Incorrect BASS.DLL,0x0)"}));
}

TEST_F(StartUpTest, DialogThatCannotBeMadeLeavesTheDefaults)
{
    fake::answer("DialogBoxParamA", -1);
    fake::press_key_at_polls(VK_ESCAPE, {0});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(show_settings.fullscreen, 1);
    EXPECT_EQ(show_settings.sound, 1);
    EXPECT_EQ(show_settings.loop, 1);
    EXPECT_EQ(show_settings.brighter, 0);
    EXPECT_EQ(show_state.brightness, 1.0f);
}

// The dialog steps before OK, the calls that must follow in order, and the brightness the show
// ends up with.
struct SettingsCase {
    const char* name;
    std::vector<fake::DialogStep> steps;
    std::vector<std::string> order;
    float brightness;
};

class SettingsEffectTest : public ShowTest, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(SettingsEffectTest, TheShowFollowsTheBoxes)
{
    const SettingsCase& c = GetParam();
    std::vector<fake::DialogStep> steps = c.steps;
    // Each case lists only its changes to the boxes; OK is added here so that every one of them
    // starts the show.
    steps.push_back(fake::click(IDOK));
    fake::set_dialog_script(steps);
    fake::press_key_at_polls(VK_ESCAPE, {0});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(fake::check_order(c.order), "");
    EXPECT_EQ(show_state.brightness, c.brightness);
}

// Sound off sets the volume to 0 before the window is made, yet the music still plays and its
// spectrum is still read. The windowed case copies an offscreen surface to the screen instead of
// flipping; its target, 8 to 1288 by 31 to 1055, measures 1280 by 1024, so the picture is moved
// but not scaled.
INSTANTIATE_TEST_SUITE_P(
    Show, SettingsEffectTest,
    ::testing::Values(SettingsCase{"defaults",
                                   {},
                                   {"EndDialog(dialog,1)", "ddraw.SetCooperativeLevel(window,0x11)", "BASS_ChannelPlay(1,0)"},
                                   1.0f},
                      SettingsCase{"sound_off",
                                   {fake::toggle(IDC_SOUND), fake::command(IDC_SOUND)},
                                   {"EndDialog(dialog,1)", "BASS_SetVolume(0)", "GetModuleHandleA(null)",
                                    "BASS_ChannelPlay(1,0)", "BASS_ChannelGetData(1,place,0x80000002)"},
                                   1.0f},
                      SettingsCase{"windowed",
                                   {fake::toggle(IDC_FULLSCREEN), fake::command(IDC_FULLSCREEN)},
                                   {"EndDialog(dialog,1)", "AdjustWindowRect(0,0,1280,1024,0xCF0000,0)",
                                    "ddraw.SetCooperativeLevel(window,0x8)", "offscreen.Lock(null,place,0x1,null)",
                                    "primary.Blt(8,31,1288,1055,offscreen,0,0,1280,1024,0x1000000,null)"},
                                   1.0f},
                      SettingsCase{"brighter", {fake::click(IDC_BRIGHTER)}, {"EndDialog(dialog,1)"}, 2.0f}),
    [](const ::testing::TestParamInfo<SettingsCase>& info) { return std::string(info.param.name); });

TEST_F(StartUpTest, SoundOffMutesOnceAndTheSpectrumStillDrivesTheFrames)
{
    fake::set_dialog_script({fake::toggle(IDC_SOUND), fake::command(IDC_SOUND), fake::click(IDOK)});
    steady_music();
    record_frames();
    fake::press_key_at_polls(VK_ESCAPE, {2});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(fake::count("BASS_SetVolume(0)"), 1u);
    ASSERT_EQ(frames.size(), 3u);
    // A dark frame is recorded as 'k'. None may appear, because muting changes the volume and not
    // the samples the gains come from.
    for (const Frame& frame : frames) {
        EXPECT_NE(frame.colour, 'k');
    }
}

TEST_F(StartUpTest, AFailedDisplayDoesNotStopTheShow)
{
    // A null module handle stands for a missing ddraw.dll. The passes go on reading the spectrum
    // and polling Escape, and the exit still frees the library, unregisters the class and shows
    // the cursor.
    fake::answer("LoadLibraryA", 0);
    fake::press_key_at_polls(VK_ESCAPE, {3});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(fake::check_order({"LoadLibraryA(ddraw.dll)", "BASS_ChannelPlay(1,0)", "BASS_ChannelGetData(1,place,0x80000002)",
                                 "BASS_Free", "UnregisterClassA(ombrix,instance)", "ShowCursor(1)"}),
              "");
    EXPECT_EQ(fake::count("BASS_ChannelGetData(1,place,0x80000002)"), 4u);
    EXPECT_EQ(fake::count("primary."), 0u);
    // The count goes by the start of a call, so LoadLibraryA(ddraw.dll) in the log does not match.
    EXPECT_EQ(fake::count("ddraw."), 0u);
}

TEST_F(StartUpTest, WithoutTheMusicTheShowRunsSilentAndDark)
{
    // Handle 0 is what BASS returns when a stream cannot be created. The show keeps passing it on,
    // the bins stay at zero, and the three passes are still presented, all of them dark.
    fake::set_stream_handle(0);
    record_frames();
    fake::press_key_at_polls(VK_ESCAPE, {2});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(fake::count("BASS_ChannelGetData(0,place,0x80000002)"), 3u);
    EXPECT_TRUE(std::all_of(std::begin(spectrum.bins), std::end(spectrum.bins), [](float v) { return v == 0.0f; }));
    ASSERT_EQ(frames.size(), 3u);
    for (const Frame& frame : frames) {
        EXPECT_EQ(frame.colour, 'k');
    }
}

}  // namespace
