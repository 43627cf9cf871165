// The test platform's own means, which the program's tests rely on: the
// faults it reports, its key and dialog scripts, its answers and its record.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "platform/fake/fake_platform.h"
#include "show/resources/resource_ids.h"

namespace {

// DirectDraw reads dwSize to tell which structure it was given, so it must be set before the
// description is passed to any call.
DDSURFACEDESC description()
{
    DDSURFACEDESC desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    return desc;
}

// Resets the platform on both sides of a test, so that reported faults, scripts and answers from
// one test cannot reach the next.
class FakePlatformTest : public ::testing::Test {
protected:
    void SetUp() override { fake::reset(); }
    void TearDown() override { fake::reset(); }

    // A full-screen flip chain made the way a program would.
    void make_chain()
    {
        // The detour through void (*)() keeps compilers from warning about a cast between unlike
        // function types.
        const auto create = reinterpret_cast<DirectDrawCreateFunction>(
            reinterpret_cast<void (*)()>(GetProcAddress(LoadLibraryA("ddraw.dll"), "DirectDrawCreate")));
        ASSERT_NE(create, nullptr);
        ASSERT_EQ(create(nullptr, &direct_draw, nullptr), DD_OK);
        ASSERT_EQ(RegisterClassA(&window_class) != 0, true);
        window = CreateWindowExA(0, "c", "", WS_POPUP | WS_VISIBLE, 0, 0, 64, 32, nullptr, nullptr, nullptr, nullptr);
        // 64 pixels at 32 bits make 256 visible bytes per row; the offsets in the fault cases
        // build on this and on the 32 rows.
        ASSERT_EQ(direct_draw->SetDisplayMode(64, 32, 32), DD_OK);
        ASSERT_EQ(direct_draw->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
        DDSURFACEDESC desc = description();
        // The flags name the fields that are filled in; a field without its flag would be ignored.
        desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
        desc.dwBackBufferCount = 1;
        ASSERT_EQ(direct_draw->CreateSurface(&desc, &primary, nullptr), DD_OK);
        // The back buffer is created together with the primary, so it is fetched from the chain
        // and not created on its own.
        DDSCAPS caps = {DDSCAPS_BACKBUFFER};
        ASSERT_EQ(primary->GetAttachedSurface(&caps, &back), DD_OK);
    }

    // Static, because a window class takes a plain function pointer without an object.
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
    {
        return DefWindowProcA(window, message, wparam, lparam);
    }

    // The fields are given in order, and the last one is the class name, which must match the name
    // passed to CreateWindowExA.
    WNDCLASSA window_class{0, procedure, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, "c"};
    HWND window = nullptr;
    LPDIRECTDRAW direct_draw = nullptr;
    LPDIRECTDRAWSURFACE primary = nullptr;
    LPDIRECTDRAWSURFACE back = nullptr;
};

// The fault gets the DirectDraw object, the primary and the back buffer, in that order. The
// reported text needs to be only a part of the platform's message.
struct FaultCase {
    const char* name;
    std::function<void(LPDIRECTDRAW, LPDIRECTDRAWSURFACE, LPDIRECTDRAWSURFACE)> fault;
    const char* reported;
};

class FakeFaultTest : public FakePlatformTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FakeFaultTest, IsReported)
{
    make_chain();
    GetParam().fault(direct_draw, primary, back);
    // Exactly one report is wanted, so a fault that is noted twice fails as well as one that is
    // missed.
    ASSERT_EQ(fake::misuses().size(), 1u) << "nothing or too much reported";
    EXPECT_NE(fake::misuses()[0].find(GetParam().reported), std::string::npos) << fake::misuses()[0];
}

// Writes a single byte relative to the start of a row, between a proper Lock and Unlock. The
// offset may be negative or reach past the row. For example, 64 * 4 in row 5 is the first byte
// after that row's pixels, and -1 in row 0 lies just before the surface.
void write_and_unlock(LPDIRECTDRAWSURFACE surface, ptrdiff_t offset_past_row_start, int row)
{
    DDSURFACEDESC desc = description();
    ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    static_cast<uint8_t*>(desc.lpSurface)[row * desc.lPitch + offset_past_row_start] = 1;
    surface->Unlock(desc.lpSurface);
}

INSTANTIATE_TEST_SUITE_P(
    Fake, FakeFaultTest,
    ::testing::Values(
        FaultCase{"byte_after_a_row", [](auto, auto, auto b) { write_and_unlock(b, 64 * 4, 5); }, "outside the rows"},
        FaultCase{"byte_before_the_first_row", [](auto, auto, auto b) { write_and_unlock(b, -1, 0); },
                  "outside the rows"},
        FaultCase{"byte_after_the_last_row", [](auto, auto, auto b) { write_and_unlock(b, 64 * 4 + 200, 31); },
                  "outside the rows"},
        FaultCase{"write_through_a_failed_lock",
                  [](auto, auto, auto b) {
                      // Index 0 is the next lock of the back buffer. The write then goes through
                      // the description although Lock returned an error.
                      fake::fail_locks("backbuffer", {0});
                      DDSURFACEDESC desc = description();
                      ASSERT_NE(b->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
                      static_cast<uint8_t*>(desc.lpSurface)[3] = 0;
                  },
                  "failed lock"},
        FaultCase{"lock_after_release",
                  [](auto d, auto, auto b) {
                      // Releasing the DirectDraw object also ends the surfaces made from it, so
                      // the back buffer counts as released without a Release of its own.
                      d->Release();
                      DDSURFACEDESC desc = description();
                      b->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
                  },
                  "released surface"},
        FaultCase{"unlock_without_lock", [](auto, auto, auto b) { b->Unlock(nullptr); }, "without a lock"},
        FaultCase{"second_release", [](auto, auto p, auto) {
                      p->Release();
                      p->Release();
                  }, "released surface"},
        FaultCase{"library_call_after_free", [](auto, auto, auto) {
                      BASS_Free();
                      BASS_Stop();
                  }, "after BASS_Free"}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

TEST_F(FakePlatformTest, RowWritesInsideThePitchAreNoFault)
{
    make_chain();
    DDSURFACEDESC desc = description();
    ASSERT_EQ(back->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_GT(desc.lPitch, 64 * 4) << "rows are padded";
    for (int r = 0; r < 32; ++r) {
        // Fills the 256 visible bytes of each row and steps by the pitch, so the padding between
        // rows stays untouched.
        std::memset(static_cast<uint8_t*>(desc.lpSurface) + r * desc.lPitch, 0x11, 64 * 4);
    }
    back->Unlock(desc.lpSurface);
    EXPECT_TRUE(fake::misuses().empty());
}

TEST_F(FakePlatformTest, FlipSwapsTheChainAndRestoredSurfacesAreBlack)
{
    make_chain();
    write_and_unlock(back, 0, 0);
    EXPECT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    // The byte was written to the back buffer, so finding it under primary shows that the flip
    // exchanged the memory.
    EXPECT_EQ(fake::surface_memory("primary").row(0)[0], 1);
    fake::lose_surfaces();
    EXPECT_EQ(primary->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACELOST);
    EXPECT_EQ(primary->Restore(), DD_OK);
    EXPECT_EQ(back->IsLost(), DD_OK) << "restoring the primary restores the chain";
    // The byte was 1 before the loss; a restored surface comes back without its contents, so a
    // program has to draw again.
    EXPECT_EQ(fake::surface_memory("primary").row(0)[0], 0);
}

TEST_F(FakePlatformTest, ClockReadingsThenStepsAcrossTheWrap)
{
    // Two fixed readings come first, then each reading adds 0x10. The third is 0xFFFFFFF0 + 0x10,
    // which wraps to 0 in 32 bits.
    fake::set_clock_readings({5, 0xFFFFFFF0u}, 0x10);
    EXPECT_EQ(timeGetTime(), 5u);
    EXPECT_EQ(timeGetTime(), 0xFFFFFFF0u);
    EXPECT_EQ(timeGetTime(), 0u);
    EXPECT_EQ(timeGetTime(), 0x10u);
    EXPECT_EQ(fake::results("timeGetTime"), (std::vector<int64_t>{5, 0xFFFFFFF0u, 0, 0x10}));
    // Indices count from 0 and start when the answer is set, so index 1 is the second reading from
    // here. The clock does not move for it: 0x20, then the answered 7, then 0x30.
    fake::answer("timeGetTime", 7, {1});
    EXPECT_EQ(timeGetTime(), 0x20u);
    EXPECT_EQ(timeGetTime(), 7u) << "the second reading since the answer was set";
    EXPECT_EQ(timeGetTime(), 0x30u) << "an answered reading takes nothing from the clock";
}

TEST_F(FakePlatformTest, HooksRunAtTheirCallAndSpectraComeInQueueOrder)
{
    int runs = 0;
    fake::when_called("GetAsyncKeyState(VK_PAUSE)", 2, [&] { ++runs; });
    for (int i = 0; i < 4; ++i) {
        GetAsyncKeyState(VK_PAUSE);
    }
    // The hook is tied to one particular call, so four polls run it once.
    EXPECT_EQ(runs, 1);

    BASS_Init(1, 44100, 0, nullptr, nullptr);
    const HSTREAM stream = BASS_StreamCreateFile(FALSE, "m.ogg", 0, 0, 0);
    // Each fetch takes one spectrum from the queue. Once the queue is empty a fetch gives silence,
    // so bin 0 is 0 the third time.
    fake::queue_spectra({{1.0f}, {2.0f, 3.0f}});
    float bins[1024];
    BASS_ChannelGetData(stream, bins, BASS_DATA_FFT2048);
    EXPECT_EQ(bins[0], 1.0f);
    BASS_ChannelGetData(stream, bins, BASS_DATA_FFT2048);
    EXPECT_EQ(bins[1], 3.0f);
    BASS_ChannelGetData(stream, bins, BASS_DATA_FFT2048);
    EXPECT_EQ(bins[0], 0.0f);
}

TEST_F(FakePlatformTest, KeyScriptsGiveEachStateThroughTheKeyboard)
{
    // The order has to be one a real keyboard could give. The high bit means held now and the low
    // bit pressed since the last poll, so 0x8000 alone may follow only a poll that already found
    // the key down, while 0x0001 is a press and release between polls.
    const std::vector<SHORT> states = {0, fake::kKeyDown, static_cast<SHORT>(0x8000), 0x0001, 0, fake::kKeyDown,
                                       fake::kKeyDown, 0};
    fake::set_key(VK_PAUSE, [&](uint64_t poll) { return states.at(poll); });
    for (size_t poll = 0; poll < states.size(); ++poll) {
        EXPECT_EQ(GetAsyncKeyState(VK_PAUSE), states[poll]) << "poll " << poll;
    }
    EXPECT_TRUE(fake::misuses().empty());

    // The very first poll reports the key as held without a new press, which no earlier poll
    // explains, so the platform must object.
    fake::set_key(VK_ESCAPE, [](uint64_t) { return static_cast<SHORT>(0x8000); });
    GetAsyncKeyState(VK_ESCAPE);
    ASSERT_EQ(fake::misuses().size(), 1u) << "held, yet never found down";
    EXPECT_NE(fake::misuses()[0].find("0x8000"), std::string::npos);
    fake::reset();
}

TEST_F(FakePlatformTest, TheDialogTakesOneStepAWaitThroughThePlatformsOwnDialog)
{
    // Static, because a lambda that captures nothing is needed for conversion to DLGPROC. It is
    // cleared in case the test runs more than once in a process.
    static std::vector<std::string> heard;
    heard.clear();
    const DLGPROC procedure = [](HWND dialog, UINT message, WPARAM wparam, LPARAM) -> INT_PTR {
        if (message == WM_COMMAND) {
            // Notes control id, notification code and checked state, in the form id/code state.
            heard.push_back(std::to_string(LOWORD(wparam)) + "/" + std::to_string(HIWORD(wparam)) + " " +
                            std::to_string(IsDlgButtonChecked(dialog, LOWORD(wparam))));
            if (LOWORD(wparam) == IDOK) {
                EndDialog(dialog, 5);
            }
        }
        return message == WM_INITDIALOG;
    };
    // In the settings dialog the loop box is enabled and the fullscreen box disabled.
    fake::set_dialog_script({fake::click(IDC_LOOP), fake::click(IDC_FULLSCREEN), fake::toggle(IDC_FULLSCREEN),
                             fake::command(IDC_FULLSCREEN, 6), fake::click(IDOK)});
    // Five steps give three commands. The loop click checks its box before the message arrives,
    // hence state 1. The click on the disabled box is dropped, the toggle checks that box
    // silently, and the command with code 6 then finds it checked. IDOK is 1 and ends the dialog
    // with 5.
    EXPECT_EQ(DialogBoxParamA(fake::instance(), MAKEINTRESOURCEA(IDD_SETTINGS), nullptr, procedure, 0), 5);
    EXPECT_EQ(heard, (std::vector<std::string>{std::to_string(IDC_LOOP) + "/0 1", std::to_string(IDC_FULLSCREEN) + "/6 1",
                                               "1/0 0"}))
        << "a disabled box ignores the click; the toggle sends nothing";
    EXPECT_EQ(fake::count("CheckDlgButton"), 0u) << "the platform's own toggle is not the program's call";
    EXPECT_EQ(fake::count("DlgProc(dialog,WM_COMMAND"), 3u);

    fake::set_dialog_script({});
    // With no step left nothing could close the dialog, so it returns -1, the failure value of
    // DialogBoxParamA, and does not wait forever.
    EXPECT_EQ(DialogBoxParamA(fake::instance(), MAKEINTRESOURCEA(IDD_SETTINGS), nullptr, procedure, 0), -1)
        << "the script ran out";
}

}  // namespace
