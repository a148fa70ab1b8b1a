/*
 * Builds the control sets and checks their binding tables. A set is an array of records indexed by
 * pad control and closed by an end marker, and each record holds up to five inputs, with -1 for an
 * empty slot. BuildControlSets must run before GetControlSet is used, and it also gives the
 * controller input passed to it a dead zone.
 */
#include "input/control_set.h"

#include <gtest/gtest.h>

#include "input/controller_input.h"

namespace {

class ControlSetTest : public ::testing::Test {
protected:
    void SetUp() override { BuildControlSets(input); }
    ControllerInput input;
};

TEST_F(ControlSetTest, EverySetHasOneRecordPerControlInOrder) {
    for (int n = 0; n < kControlSetCount; ++n) {
        const ControlSet& set = *GetControlSet(n);
        for (int b = 0; b < kPadControlCount; ++b) {
            EXPECT_EQ(set.records[b].button, static_cast<std::uint32_t>(b));
            // A control that drives nothing still has one entry, which is -1, as with ePadL3 in
            // set 0.
            EXPECT_GE(set.records[b].count, 1u);
            // Set 1 looks up and down with the left stick, so the inversion moves there from the
            // right stick.
            const bool inverted = (n == 1) ? b == ePadLeftStickY : b == ePadRightStickY;
            EXPECT_EQ(set.records[b].invert, inverted ? 1u : 0u) << n << " " << b;
        }
        // The marker sits one past the last control; loops that walk the records rely on it to
        // stop.
        EXPECT_EQ(set.records[kPadControlCount].button, kBindingEnd);
    }
    EXPECT_FLOAT_EQ(input.DeadZone(), 0.16f);
}

TEST_F(ControlSetTest, InputsWithoutControlsAreBoundNowhere) {
    const int unbound[] = {ePE_LEFT_REPEAT,   ePE_RIGHT_REPEAT,  ePE_UP_REPEAT,
                           ePE_DOWN_REPEAT,   ePE_POSTURE,       ePE_LEAN,
                           ePE_SCREENCAPTURE, ePE_RUNSPEEDCHEAT, ePE_INSPECTOR_MENU_SELECT};
    for (int n = 0; n < kControlSetCount; ++n) {
        for (const BindingRecord* r = GetControlSet(n)->records; r->button != kBindingEnd; ++r) {
            for (int in : unbound) {
                for (std::uint32_t i = 0; i < r->count; ++i) EXPECT_NE(r->inputs[i], in) << n;
            }
        }
    }
}

// Square in set 3 has -1 in slot 0 but a real input in slot 2, so a search must not stop at the
// first -1.
TEST_F(ControlSetTest, SomeBindingsOfEachSet) {
    const struct {
        int set, button, slot, input;
    } cases[] = {
        {0, ePadCross, 2, ePE_ACTION_RELEASE}, {1, ePadL1, 0, ePE_FIRE},         {1, ePadLeftStickY, 0, ePE_LOOKUP},
        {2, ePadR2, 1, ePE_LEANRIGHT},         {3, ePadSquare, 0, -1},           {3, ePadSquare, 2, ePE_MENUSAVE},
        {3, ePadL1, 3, ePE_SHOULDERLEFT},      {4, ePadR3, 0, ePE_USEEQUIPMENT}, {0, ePadL3, 0, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetControlSet(c.set)->records[c.button].inputs[c.slot], c.input)
            << c.set << " " << c.button << " " << c.slot;
    }
}

TEST_F(ControlSetTest, NumbersOutOfRangeSelectSetZero) {
    for (int n : {-1, 5, 100, -2147483647}) EXPECT_EQ(GetControlSet(n), GetControlSet(0)) << n;
    EXPECT_NE(GetControlSet(4), GetControlSet(0));
}

TEST(ControlSetAddInput, AppendsUpToFiveAndReplaces) {
    BindingRecord r{0, 0, {-1, -1, -1, -1, -1}, 0};
    for (int i = 0; i < kBindingInputs; ++i) EXPECT_TRUE(ControlSetAddInput(&r, i, false));
    EXPECT_FALSE(ControlSetAddInput(&r, 9, false));
    EXPECT_EQ(r.count, 5u);
    EXPECT_EQ(r.inputs[4], 4);
    // Replacing empties all five slots before storing, so slot 1 reads -1 and not the old 1.
    EXPECT_TRUE(ControlSetAddInput(&r, 7, true));
    EXPECT_EQ(r.count, 1u);
    EXPECT_EQ(r.inputs[0], 7);
    EXPECT_EQ(r.inputs[1], -1);
}

}  // namespace
