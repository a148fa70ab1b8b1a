/*
 * Checks the way from controller values to button events. Tests write values into the records of
 * port 1 in the global controller input, a reader for that port turns them into a mask with one
 * bit for each button, and diffButtons compares two masks and queues the changes. The global input
 * outlives a test, so the fixture resets it before and shuts it down after. The tests of the
 * comparison, the queue and the creation need no controller values and run without the fixture.
 */
#include "ui/ui_pad_input.h"

#include <gtest/gtest.h>

#include <vector>

#include "input/controller_input.h"
#include "platform/pad/pad_device.h"

namespace {

class UiPadInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        PadStandInReset();
        g_controllerInput.Reset();
        Clear();
    }
    void TearDown() override {
        Clear();
        g_controllerInput.Shutdown();
        PadStandInReset();
    }
    // Clears port 1 only. A test that writes to another port has to put the value back itself.
    static void Clear() {
        for (InputRecord& r : g_controllerInput.Ports()[1].inputs) r.value = 0.0f;
    }
    static void Set(int input, float value) { g_controllerInput.Ports()[1].inputs[input].value = value; }
    std::uint32_t Mask() const { return reader.readButtons().mask; }

    cUiPadInput reader{1};
};

TEST_F(UiPadInputTest, EveryTableRowSetsItsButton) {
    struct Row {
        int input;
        float value;
        std::uint32_t mask;
    };
    // The stick rows show the signs: forward is up when positive, strafe is left when positive. A
    // value of exactly 0.5 still sets nothing.
    const Row rows[] = {
        {ePE_UP, 1.0f, 1u << kUiButtonUp},
        {ePE_DOWN, 1.0f, 1u << kUiButtonDown},
        {ePE_LEFT, 1.0f, 1u << kUiButtonLeft},
        {ePE_RIGHT, 1.0f, 1u << kUiButtonRight},
        {ePE_FORWARD, 0.6f, 1u << kUiButtonUp},
        {ePE_FORWARD, -0.6f, 1u << kUiButtonDown},
        {ePE_STRAFE, 0.7f, 1u << kUiButtonLeft},
        {ePE_STRAFE, -0.7f, 1u << kUiButtonRight},
        {ePE_MENUCANCEL, 1.0f, 1u << kUiButtonCancel},
        {ePE_MENUSELECT, 1.0f, 1u << kUiButtonSelect},
        {ePE_MENUSAVE, 1.0f, 1u << kUiButtonOptionSelect},
        {ePE_OPTIONS, 1.0f, 1u << kUiButtonAltSelect},
        {ePE_SHOULDERLEFT, 1.0f, 1u << kUiButtonShoulderLeft},
        {ePE_SHOULDERRIGHT, 1.0f, 1u << kUiButtonShoulderRight},
        {ePE_POPUP, 1.0f, 1u << kUiButtonPopup},
        // Inside the analogue thresholds nothing is set.
        {ePE_FORWARD, 0.5f, 0},
        {ePE_STRAFE, -0.5f, 0},
    };
    for (const Row& row : rows) {
        // Without this the buttons of earlier rows would stay set, and the mask is compared whole.
        Clear();
        Set(row.input, row.value);
        EXPECT_EQ(Mask(), row.mask) << "input " << row.input << " at " << row.value;
    }
}

TEST_F(UiPadInputTest, ADiagonalStickSetsNoDirectionUnlessTheCrossAxisIsInside) {
    // Both axes are past the threshold, so each blocks the other. Once strafe falls to 0.3,
    // forward alone gives up.
    Set(ePE_FORWARD, 0.6f);
    Set(ePE_STRAFE, 0.6f);
    EXPECT_EQ(Mask(), 0u);
    Set(ePE_STRAFE, 0.3f);
    EXPECT_EQ(Mask(), 1u << kUiButtonUp);
    // The pad's own direction button still counts while the stick is diagonal.
    Set(ePE_STRAFE, 0.6f);
    Set(ePE_UP, 1.0f);
    EXPECT_EQ(Mask(), 1u << kUiButtonUp);
}

TEST_F(UiPadInputTest, AnotherPortIsNotRead) {
    g_controllerInput.Ports()[0].inputs[ePE_MENUSELECT].value = 1.0f;
    EXPECT_EQ(Mask(), 0u);
    // Clear does not reach port 0, so the value is taken back here.
    g_controllerInput.Ports()[0].inputs[ePE_MENUSELECT].value = 0.0f;
}

std::vector<sUiEvent> Drain(cUiEventQueue& queue) {
    std::vector<sUiEvent> out;
    while (queue.hasEvents()) out.push_back(queue.pop());
    return out;
}

TEST(UiEventDiff, ChangesBecomeEventsInAscendingOrder) {
    struct Case {
        std::uint32_t previous, now;
        std::vector<std::pair<int, int>> events;
    };
    // Pairs are the button and its released flag. Going from 0x11 to 0x08, buttons 0 and 4 are let
    // go and 3 is pressed, and the events come by button number: 0 up, 3 down, 4 up.
    const Case cases[] = {
        {0, 0, {}},
        {0x10, 0x10, {}},
        {0, (1u << 7) | (1u << 2) | (1u << 12), {{2, 0}, {7, 0}, {12, 0}}},
        {(1u << 4) | 1u, 1u << 3, {{0, 1}, {3, 0}, {4, 1}}},
        // Bits above 12 make no events.
        {0, 0xFFFFE000u, {}},
    };
    for (const Case& c : cases) {
        cUiEventQueue queue;
        // The new state comes first and the old one second; swapped, each press would come out as
        // a release.
        cUiPadInput::diffButtons(cUiButtonState{c.now}, cUiButtonState{c.previous}, &queue);
        std::vector<std::pair<int, int>> got;
        for (const sUiEvent& e : Drain(queue)) got.emplace_back(e.button, e.released);
        EXPECT_EQ(got, c.events) << std::hex << c.previous << " -> " << c.now;
    }
}

TEST_F(UiPadInputTest, PressAndReleaseInOneFrameMakeNoEvent) {
    cUiEventQueue queue;
    cUiButtonState previous;
    Set(ePE_MENUSELECT, 1.0f);
    // The reader sees only the value at the time of the read, so the short press leaves no trace.
    Set(ePE_MENUSELECT, 0.0f);  // let go before the frame is read
    const cUiButtonState now = reader.readButtons();
    cUiPadInput::diffButtons(now, previous, &queue);
    EXPECT_FALSE(queue.hasEvents());
    // Held over two frames: one down event, then nothing, then one up.
    Set(ePE_MENUSELECT, 1.0f);
    for (int frame = 0; frame < 2; ++frame) {
        const cUiButtonState s = reader.readButtons();
        cUiPadInput::diffButtons(s, previous, &queue);
        // The caller keeps the old state. If it were not carried over, the second frame would
        // report the held button as pressed again.
        previous = s;
    }
    Set(ePE_MENUSELECT, 0.0f);
    cUiPadInput::diffButtons(reader.readButtons(), previous, &queue);
    const std::vector<sUiEvent> events = Drain(queue);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].button, kUiButtonSelect);
    EXPECT_EQ(events[0].released, 0);
    EXPECT_EQ(events[1].released, 1);
}

TEST(UiEventQueue, KeepsArrivalOrderAndRefusesTheThirtyThirdEvent) {
    cUiEventQueue queue;
    EXPECT_FALSE(queue.hasEvents());
    // The remainder keeps the buttons in 0 to 12 and the low bit alternates press and release, so
    // neighbouring events differ and a change of order would show.
    for (int i = 0; i < cUiEventQueue::kCapacity; ++i) EXPECT_TRUE(queue.push(sUiEvent{i % 13, i & 1}));
    // The refused event changes nothing: the loop below still gets the first 32 in order.
    EXPECT_FALSE(queue.push(sUiEvent{5, 0}));
    EXPECT_EQ(queue.count(), 32);
    for (int i = 0; i < cUiEventQueue::kCapacity; ++i) {
        const sUiEvent e = queue.pop();
        EXPECT_EQ(e.button, i % 13);
        EXPECT_EQ(e.released, i & 1);
    }
    EXPECT_FALSE(queue.hasEvents());
    // An empty queue can be popped and answers with no button.
    EXPECT_EQ(queue.pop().button, kUiButtonNone);
}

TEST(UiPadInputCreate, MakesAValidReaderForThePort) {
    cUiPadInput* reader = nullptr;
    // Here 0 means success, unlike isValid, which answers 1.
    EXPECT_EQ(cUiPadInput::create(2, &reader), 0);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->port(), 2);
    EXPECT_EQ(reader->isValid(), 1);
    // The reader belongs to the caller.
    delete reader;
}

}  // namespace
