/*
 * Checks the key bookkeeping behind GetAsyncKeyState, without a window or an event queue. Most of
 * it replays short sequences of presses, releases and queries on a fresh KeyStates and compares
 * the answers in order. The rest covers separate keys, codes out of range, the sign of the answer
 * and the translation of SDL key codes to virtual keys.
 */
#include <gtest/gtest.h>

#include <vector>

#include <SDL_keyboard.h>

#include "platform/sdl/key_states.h"

namespace {

enum class Step { down, up, query };

struct KeyCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<uint16_t> answers;  // one per query, in order
};

class KeyStateSequences : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyStateSequences, AnswerAsGetAsyncKeyState)
{
    KeyStates keys;
    std::vector<uint16_t> answers;
    for (const Step step : GetParam().steps) {
        switch (step) {
        case Step::down:
            keys.key_down(VK_ESCAPE);
            break;
        case Step::up:
            keys.key_up(VK_ESCAPE);
            break;
        case Step::query:
            // The answer is a signed 16-bit value, so a held key reads as negative. The cast
            // allows comparison with 0x8001 and the like.
            answers.push_back(static_cast<uint16_t>(keys.query(VK_ESCAPE)));
            break;
        }
    }
    EXPECT_EQ(answers, GetParam().answers);
}

using enum Step;

// Bit 0x8000 means the key is down now; bit 0x0001 means it went down since the last query, and
// the query clears it. A tap between two queries thus gives 0x0001 and then 0x0000. A repeated
// press without a release sets the low bit again, hence the second 0x8001.
INSTANTIATE_TEST_SUITE_P(
    Escape, KeyStateSequences,
    testing::Values(KeyCase{"Untouched", {query}, {0x0000}},
                    KeyCase{"HeldReportsPressOnce", {down, query, query}, {0x8001, 0x8000}},
                    KeyCase{"TappedBetweenQueries", {down, up, query, query}, {0x0001, 0x0000}},
                    KeyCase{"ReleasedAfterQuery", {down, query, up, query}, {0x8001, 0x0000}},
                    KeyCase{"TwoTapsCountAsOne", {down, up, down, up, query, query}, {0x0001, 0x0000}},
                    KeyCase{"PressedAgainWhileHeld", {down, query, down, query}, {0x8001, 0x8001}},
                    KeyCase{"ReleaseWithoutPress", {up, query}, {0x0000}}),
    [](const testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

TEST(KeyStates, KeysAreIndependent)
{
    KeyStates keys;
    keys.key_down(VK_PAUSE);
    EXPECT_EQ(keys.query(VK_ESCAPE), 0);
    EXPECT_EQ(static_cast<uint16_t>(keys.query(VK_PAUSE)), 0x8001);
}

// Codes 0, -1 and 256 are ignored on both paths: pressing them stores nothing and querying them
// gives 0.
TEST(KeyStates, OutOfRangeKeysReadAsUp)
{
    KeyStates keys;
    keys.key_down(-1);
    keys.key_down(256);
    keys.key_down(0);
    EXPECT_EQ(keys.query(-1), 0);
    EXPECT_EQ(keys.query(256), 0);
    EXPECT_EQ(keys.query(0), 0);
}

TEST(KeyStates, HighBitMakesTheAnswerNegative)
{
    KeyStates keys;
    keys.key_down(VK_ESCAPE);
    EXPECT_LT(keys.query(VK_ESCAPE), 0);
}

TEST(VirtualKeys, MapTheKeysTheShowAndDialogUse)
{
    // Both Enter keys share VK_RETURN, and a key without a mapping gives 0, a code that KeyStates
    // ignores.
    const std::pair<SDL_Keycode, int> mapping[] = {
        {SDLK_ESCAPE, VK_ESCAPE}, {SDLK_PAUSE, VK_PAUSE}, {SDLK_RETURN, VK_RETURN}, {SDLK_KP_ENTER, VK_RETURN},
        {SDLK_TAB, VK_TAB},       {SDLK_SPACE, VK_SPACE}, {SDLK_p, 0},              {SDLK_F1, 0},
    };
    for (const auto& [key, virtual_key] : mapping) {
        EXPECT_EQ(virtual_key_for(key), virtual_key) << SDL_GetKeyName(key);
    }
}

}  // namespace
