// The capture as a backend: the dialog script, scripted keys held for a
// frame, the user's client size, the desktop a large window widens, presents
// and the trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/capture/capture_backend.h"
#include "platform/emulated/dialog_model.h"
#include "platform/emulated/hooks.h"
#include "show/resources/resource_ids.h"

namespace capture {
namespace {

// Records the input a pump reports.
struct RecordingSink final : emulated::InputSink {
    // Events in the order they were reported. A test that pumps more than once clears the list
    // itself, or it sees earlier events again.
    std::vector<std::string> events;
    void key(emulated::Key key, bool down, bool) override
    {
        // Every key but escape is written down as pause, so these two are all the tests can tell
        // apart. The unnamed last argument is dropped.
        events.push_back(std::string(key == emulated::Key::escape ? "escape" : "pause") + (down ? " down" : " up"));
    }
    // Focus, exposure and pointer reports leave no entry, so an expected list of events says
    // nothing about them.
    void focus(int, bool) override {}
    void exposed(int) override {}
    void close_requested(int) override { events.push_back("close"); }
    void dialog_pointer(int, int, emulated::PointerAction) override {}
    void dialog_click(int id) override { events.push_back("click " + std::to_string(id)); }
};

// The settings dialog's script as ombrix-capture makes it from its options.
DialogScript settings_script(bool windowed, bool no_loop, bool brighter, bool cancel)
{
    // The first two options are negative and are turned round into the state each box should have:
    // windowed gives {IDC_FULLSCREEN, false}. Boxes are listed in the order they are to be
    // clicked. The last value is the closing button, with 0 for leaving by Escape, which the
    // dialog procedure sees as IDCANCEL.
    return {{{IDC_FULLSCREEN, !windowed}, {IDC_LOOP, !no_loop}, {IDC_BRIGHTER, brighter}}, cancel ? 0 : IDOK};
}

class CaptureBackendTest : public testing::Test {
protected:
    // The default script names no box and presses OK. A second call builds the new backend first
    // and then destroys the old one, so a reference from an earlier call must not be used
    // afterwards.
    CaptureBackend& make(const CaptureOptions& options, DialogScript dialog = {{}, IDOK})
    {
        backend_ = std::make_unique<CaptureBackend>(options, std::move(dialog));
        return *backend_;
    }

    std::unique_ptr<CaptureBackend> backend_;
};

// The settings dialog procedure, as far as the script needs it.
struct DialogRecord {
    std::vector<int> commands;
    // Box states read while the box's own command is handled, in click order. OK and Cancel add
    // nothing here.
    std::vector<UINT> checked_on_command;
};
// A dialog procedure is a plain function without a pointer to the test, so it records into this
// global. Each test puts in a fresh record before it opens a dialog.
DialogRecord dialog_record;

INT_PTR CALLBACK record_dialog(HWND dialog, UINT message, WPARAM wparam, LPARAM)
{
    // The starting states decide which clicks a script needs: three boxes start checked and
    // IDC_BRIGHTER unchecked, so a script that wants exactly this clicks none of them.
    if (message == WM_INITDIALOG) {
        CheckDlgButton(dialog, IDC_FULLSCREEN, BST_CHECKED);
        CheckDlgButton(dialog, IDC_SOUND, BST_CHECKED);
        CheckDlgButton(dialog, IDC_LOOP, BST_CHECKED);
        CheckDlgButton(dialog, IDC_BRIGHTER, BST_UNCHECKED);
        return TRUE;
    }
    if (message == WM_COMMAND) {
        // The low word of wparam is the control's id; the high word holds the notification code
        // and must be cut off before comparing.
        const int id = LOWORD(wparam);
        dialog_record.commands.push_back(id);
        if (id == IDOK) {
            EndDialog(dialog, 1);
        } else if (id == IDCANCEL) {
            EndDialog(dialog, 0);
        } else {
            // The click has already changed the box when its command arrives: IDC_BRIGHTER starts
            // unchecked and is read here as BST_CHECKED.
            dialog_record.checked_on_command.push_back(IsDlgButtonChecked(dialog, id));
        }
    }
    return FALSE;
}

TEST_F(CaptureBackendTest, DialogIsClickedThroughAsTheScriptSays)
{
    struct Case {
        const char* name;
        bool windowed, no_loop, brighter, cancel;  // the dialog's choices
        std::vector<int> commands;
        // One entry fewer than commands, because the closing button has no state to read.
        std::vector<UINT> checked;
        // The value the procedure gave to EndDialog, 1 after OK and 0 after Cancel, which
        // DialogBoxParamA hands back.
        INT_PTR result;
    };
    // Each box is clicked only when it is not as the script wants it.
    const Case cases[] = {
        {"OK alone", false, false, false, false, {IDOK}, {}, 1},
        {"brighter", false, false, true, false, {IDC_BRIGHTER, IDOK}, {BST_CHECKED}, 1},
        {"no loop", false, true, false, false, {IDC_LOOP, IDOK}, {BST_UNCHECKED}, 1},
        {"windowed", true, false, false, false, {IDC_FULLSCREEN, IDOK}, {BST_UNCHECKED}, 1},
        {"all, in box order", true, true, true, false,
         {IDC_FULLSCREEN, IDC_LOOP, IDC_BRIGHTER, IDOK}, {BST_UNCHECKED, BST_UNCHECKED, BST_CHECKED}, 1},
        {"changes, then Escape", false, true, true, true, {IDC_LOOP, IDC_BRIGHTER, IDCANCEL},
         {BST_UNCHECKED, BST_CHECKED}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(make({}, settings_script(c.windowed, c.no_loop, c.brighter, c.cancel)).open());
        emulated::enable_dialog_control(IDC_FULLSCREEN);  // as ombrix-capture does for --windowed
        // Without a fresh record the commands of the earlier cases would still be in front of this
        // one's.
        dialog_record = DialogRecord{};
        const INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_SETTINGS), nullptr,
                                               record_dialog, 0);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(dialog_record.commands, c.commands);
        EXPECT_EQ(dialog_record.checked_on_command, c.checked);
        // Done while this round's backend still exists; the next round's make destroys it.
        emulated::use_backend(nullptr);
    }
}

TEST_F(CaptureBackendTest, ABoxAlreadyAsWantedIsNotClicked)
{
    // Both wanted states equal the ones set on WM_INITDIALOG. The full-screen and sound boxes are
    // not named at all, and they are left alone too.
    ASSERT_TRUE(make({}, {{{IDC_LOOP, true}, {IDC_BRIGHTER, false}}, IDOK}).open());
    dialog_record = DialogRecord{};
    EXPECT_EQ(DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_SETTINGS), nullptr, record_dialog, 0), 1);
    EXPECT_EQ(dialog_record.commands, std::vector<int>{IDOK});
}

TEST_F(CaptureBackendTest, AfterTheScriptNoInputComes)
{
    CaptureBackend& backend = make({});
    const emulated::DialogModel model = *emulated::DialogModel::build(*emulated::find_dialog_template(IDD_SETTINGS));
    // The dialog is opened straight on the backend, with no dialog procedure behind it. Nothing
    // therefore closes it after the OK click, which is what brings about the second wait below.
    ASSERT_TRUE(backend.open_dialog(model));
    RecordingSink sink;
    EXPECT_TRUE(backend.wait_for_input(sink, 250));
    // IDOK has the value 1, hence "click 1".
    EXPECT_EQ(sink.events, std::vector<std::string>{"click 1"});
    testing::internal::CaptureStderr();
    // With its script used up the backend gives up with false and a message instead of waiting for
    // input that would never come.
    EXPECT_FALSE(backend.wait_for_input(sink, 250));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("did not close on OK"), std::string::npos);
}

TEST_F(CaptureBackendTest, AScriptedKeyIsDownFromItsMomentUntilAfterTheNextPresent)
{
    CaptureOptions options;
    // A Moment holds whether it goes by time, then the frame, then the microseconds. Pause waits
    // for frame 2, escape for 40,000 microseconds.
    options.presses = {{VK_PAUSE, Moment{false, 2, 0}}, {VK_ESCAPE, Moment{true, 0, 40000}}};  // at 40 ms
    CaptureBackend& backend = make(options);
    RecordingSink sink;
    // Clears the list first, so each result holds the events of that one pump.
    const auto pump = [&] {
        sink.events.clear();
        backend.pump_input(sink);
        return sink.events;
    };
    const emulated::Pixels nothing;
    EXPECT_TRUE(pump().empty());
    // Two presents bring the run to frame 2, the moment pause waits for. At 60 frames a second
    // that is 33.3 ms, still short of escape's 40 ms.
    backend.present(1, nothing, {});
    backend.present(1, nothing, {});
    EXPECT_EQ(pump(), std::vector<std::string>{"pause down"});
    EXPECT_TRUE(pump().empty()) << "held until a present";
    backend.present(1, nothing, {});
    // One pump can carry both: the key that falls due is reported before the release of the key
    // held until now.
    EXPECT_EQ(pump(), (std::vector<std::string>{"escape down", "pause up"})) << "escape is due at frame 3 (50 ms)";
    backend.present(1, nothing, {});
    EXPECT_EQ(pump(), std::vector<std::string>{"escape up"});
}

TEST_F(CaptureBackendTest, TheUsersClientSizeHoldsAndALargeWindowWidensTheDesktop)
{
    CaptureOptions options;
    options.depth = 16;
    options.windowed = true;
    options.client_width = 1600;
    options.client_height = 900;
    CaptureBackend& backend = make(options);
    EXPECT_EQ(backend.desktop().width, 1280);
    EXPECT_EQ(backend.desktop().bits_per_pixel, 16);
    // The position of the asked rectangle is kept while its 800 by 564 gives way to the user's
    // 1600 by 900.
    const int window = backend.open_window({"", {8, 31, 800, 564}, true, true, true});
    const emulated::Rect client = backend.client_area(window);
    EXPECT_EQ(client.x, 8);
    EXPECT_EQ(client.y, 31);
    EXPECT_EQ(client.width, 1600);
    EXPECT_EQ(client.height, 900);
    // The client's right edge is 8 + 1600 = 1608, past the 1280 of the desktop, which grows to it.
    // The bottom edge, 31 + 900 = 931, still fits in 1024, so the height stays.
    EXPECT_EQ(backend.desktop().width, 1608);
    EXPECT_EQ(backend.desktop().height, 1024);
    backend.close_window(window);
    // The extra width belongs to the open window and goes with it.
    EXPECT_EQ(backend.desktop().width, 1280);
}

TEST_F(CaptureBackendTest, TheTraceObservesTheRunsCallsAndTheBackendAddsThePresents)
{
    const std::string path = testing::TempDir() + "capture_backend_trace.jsonl";
    CaptureOptions options;
    options.trace_path = path;
    CaptureBackend& backend = make(options);
    // Building the backend does not yet install the observer; open does, and finish takes it away
    // again.
    EXPECT_EQ(calls::observer(), nullptr) << "until the run opens";
    ASSERT_TRUE(backend.open());
    EXPECT_NE(calls::observer(), nullptr);
    EXPECT_EQ(timeGetTime(), 0u);
    EXPECT_EQ(GetAsyncKeyState(VK_PAUSE), 0);
    EXPECT_EQ(GetModuleHandleA("ddraw.dll"), nullptr) << "a call the trace does not show";
    // Started just before the message box, so the text compared below is that of this call alone.
    testing::internal::CaptureStderr();
    MessageBoxA(nullptr, "BASS version 2.1 was not loaded", "Error", MB_OK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ombrix-capture: message box: Error: BASS version 2.1 was not loaded\n");
    backend.present(1, {}, {});
    ASSERT_TRUE(backend.finish());
    EXPECT_EQ(calls::observer(), nullptr) << "no more calls reach the finished run";
    // The file is read only when the backend is gone, so that anything its destructor still does
    // to the file is done by then.
    backend_.reset();
    std::ifstream file(path);
    std::stringstream read;
    read << file.rdbuf();
    // Caption and text of the message box are joined by a colon, and its 1 is the OK answer nobody
    // had to click. The present line is numbered from 0 and has no "file" entry, as no frames are
    // written.
    EXPECT_EQ(read.str(), "{\"call\":\"timeGetTime\",\"ret\":0}\n"
                          "{\"call\":\"GetAsyncKeyState\",\"key\":\"pause\",\"ret\":0}\n"
                          "{\"call\":\"MessageBoxA\",\"text\":\"Error: BASS version 2.1 was not loaded\",\"ret\":1}\n"
                          "{\"call\":\"present\",\"frame\":0}\n");
    std::remove(path.c_str());
}

}  // namespace
}  // namespace capture
