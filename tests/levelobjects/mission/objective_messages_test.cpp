// The campaign's objective messages: the counter written into the texts,
// completion and counter texts, the generic update text, silence, the nag,
// the message callbacks and the compass objective with its pulse.

#include "levelobjects/level_object_fixture.h"

#include "god/god_asset_factory.h"
#include "god/god_database.h"
#include "god/god_text.h"
#include "levelobjects/level/level_shell.h"
#include "levelobjects/mission/level_script_trigger.h"
#include "levelobjects/mission/objective_manager.h"
#include "script/messaging/script_message.h"
#include "script/messaging/tavimessman.h"

#include <string>
#include <vector>

namespace {

// Message indices of the fixture image.
constexpr int kFirstMessage = 4;
constexpr int kSecondMessage = 5;

GodID Oid(std::uint32_t a, std::uint32_t b) { return GodID{a, b}; }

// Registers a text asset under the id an objective will use, which is how the manager finds its
// words. The string holds up to three parts: main text, then the completion text in braces, then
// the counter text after the closing brace. "Count{Done}# now" gives "Count", "Done" and "# now".
void ObjectiveText(GodID id, const char* text) {
    auto* t = static_cast<GodText*>(GodAssetCreate(id, GodText::kType));
    t->SetText(text);
    EXPECT_TRUE(GodAssetRegister(t));
}

// The manager is driven through static calls, so its state would outlive a test. Each test
// therefore starts the level with the campaign forms on and undoes both afterwards.
class ObjectiveMessagesTest : public LevelObjectTest {
protected:
    void SetUp() override {
        LevelObjectTest::SetUp();
        // The display settings are copied before a test can write to them, so that TearDown can
        // put them back.
        m_display = RecordingShell().Display();
        RecordingShell().log.clear();
        ObjectiveManager::LevelStart();
        ObjectiveManager::SetCampaignForms(true);
        host = CreateAs<LevelScriptTrigger>(LevelObjectWriter("LevelScriptTrigger", Id(1)));
        ASSERT_NE(host, nullptr);
    }
    // Undoes SetUp in reverse; the base class goes last because the shell is still used before it.
    void TearDown() override {
        ObjectiveManager::SetCampaignForms(false);
        ObjectiveManager::LevelStop();
        RecordingShell().Display() = m_display;
        RecordingShell().log.clear();
        LevelObjectTest::TearDown();
    }
    // Posts the message with one zero argument and no objects, then has it delivered, so callers
    // can check the effects as soon as this returns.
    void Broadcast(int index) {
        const ScriptCell arg = 0;
        tavimessman::PostMessageByIndex(index, nullptr, nullptr, nullptr, &arg, 1, true, false);
        Delivered();
    }
    // Returns the message lines logged since the last call and empties the whole log, other lines
    // included. A bare call therefore serves to discard what earlier steps printed.
    std::vector<std::string> Shown() {
        std::vector<std::string> out;
        for (const std::string& line : RecordingShell().log)
            if (line.rfind("message ", 0) == 0) out.push_back(line);
        RecordingShell().log.clear();
        return out;
    }

    // Serves as the compass target for objectives that need one.
    LevelScriptTrigger* host = nullptr;
    DisplayShellSettings m_display;
};

TEST(ObjectiveTextTest, TheCounterReplacesTheFirstHashOfEachText) {
    GodText text(Oid(1, 1));
    text.SetText("Take # of #{Done: # left}Now #");
    char buffer[128];
    EXPECT_STREQ(text.GetText(buffer, sizeof buffer, 3), "Take 3 of #");
    // Zero is written out like any other number; it does not count as "no counter".
    EXPECT_STREQ(text.GetText2(buffer, sizeof buffer, 0), "Done: 0 left");
    EXPECT_STREQ(text.GetText3(buffer, sizeof buffer, -7), "Now -7");
    EXPECT_STREQ(text.GetText3(nullptr, 0, 5), "Now #") << "without a buffer: the text itself";
    // A number wider than the buffer is cut, never overrun.
    char small[8];
    // Eight bytes hold "Take " (5), two digits and the terminating zero, so 123456 is cut to "12".
    EXPECT_STREQ(text.GetText(small, sizeof small, 123456), "Take 12");
    GodText plain(Oid(1, 2));
    plain.SetText("only a main text");
    // A missing part comes back as a null pointer, not as an empty string. Only the main text has
    // a placeholder when nothing was set.
    EXPECT_EQ(plain.GetText2(buffer, sizeof buffer, 1), nullptr);
    EXPECT_EQ(plain.GetText3(buffer, sizeof buffer, 1), nullptr);
    GodText empty(Oid(1, 3));
    EXPECT_STREQ(empty.GetText(buffer, sizeof buffer, 1), "NULL - REPLACE ME");
    EXPECT_EQ(empty.GetText2(buffer, sizeof buffer, 1), nullptr);
}

TEST_F(ObjectiveMessagesTest, CountersAndFlagsShowTheirTexts) {
    ObjectiveText(Oid(0x60, 1), "Destroy # guns{Guns destroyed: #}Guns left: #");
    ObjectiveText(Oid(0x60, 2), "Quietly{done}left #");
    ObjectiveText(Oid(0x60, 3), "No texts of its own");
    ObjectiveText(Oid(0x60, 9), "Objectives updated");
    // The two halves of the generic text's id, matching Oid(0x60, 9) registered above.
    RecordingShell().Display().pair115[0] = 0x60;
    RecordingShell().Display().pair115[1] = 9;
    ObjectiveManager::AddObjective(Oid(0x60, 1), 0x2, 0);
    // 0x80 silences an objective even though it has texts; 0x40 on the next one asks for the
    // generic text in place of missing ones.
    ObjectiveManager::AddObjective(Oid(0x60, 2), 0x2 | 0x80, 0);
    ObjectiveManager::AddObjective(Oid(0x60, 3), 0x2 | 0x40, 0);
    Shown();

    ObjectiveManager::SetObjectiveCounter(Oid(0x60, 1), 3);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"message 0 Guns left: 3"}));
    EXPECT_EQ(ObjectiveManager::GetObjectiveFlags(Oid(0x60, 1)) & 0x20, 0x20u) << "counting";
    ObjectiveManager::ModifyObjectiveCounter(Oid(0x60, 1), -1);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"message 0 Guns left: 2"}));
    ObjectiveManager::PrintObjective(Oid(0x60, 1));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"message 0 Destroy 2 guns"}));
    // 2 - 2 = 0 completes the objective, so the completion text appears instead of "Guns left: 0".
    ObjectiveManager::ModifyObjectiveCounter(Oid(0x60, 1), -2);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"message 0 Guns destroyed: 0"}));
    // The exact comparison matters: 0x7 is 0x4 | 0x2 | 0x1, which proves that the counting flag
    // 0x20 was cleared on completion.
    EXPECT_EQ(ObjectiveManager::GetObjectiveFlags(Oid(0x60, 1)), 0x7u) << "complete, counting stopped";
    ObjectiveManager::SetObjectiveFlags(Oid(0x60, 1), 0x4);
    EXPECT_TRUE(Shown().empty()) << "completing twice shows nothing more";

    // A silent objective counts and completes without a word.
    ObjectiveManager::SetObjectiveCounter(Oid(0x60, 2), 1);
    ObjectiveManager::ModifyObjectiveCounter(Oid(0x60, 2), -1);
    ObjectiveManager::SetObjectiveFlags(Oid(0x60, 2), 0x8);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(ObjectiveManager::GetObjectiveFlags(Oid(0x60, 2)), 0x80u | 0x8 | 0x4 | 0x2 | 0x1);

    // Without its own texts, 0x40 shows the level's generic text.
    ObjectiveManager::SetObjectiveCounter(Oid(0x60, 3), 2);
    ObjectiveManager::SetObjectiveFlags(Oid(0x60, 3), 0x4);
    // One line comes from setting the counter and one from completing.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"message 0 Objectives updated", "message 0 Objectives updated"}));
    ObjectiveManager::SetObjectiveCounter(Oid(0x60, 3), 0);
    EXPECT_EQ(ObjectiveManager::GetObjectiveFlags(Oid(0x60, 3)) & 0x20, 0u) << "0 stops counting";
}

TEST_F(ObjectiveMessagesTest, TheCounterStopsAtItsEnds) {
    ObjectiveText(Oid(0x61, 1), "Collect{Collected}#");
    ObjectiveManager::AddObjective(Oid(0x61, 1), 0x2, 0);
    ObjectiveManager::SetObjectiveCounter(Oid(0x61, 1), 127);
    // In a signed eight-bit value 127 + 1 would become -128, below zero. The counter holds at 127
    // instead and the objective stays open.
    ObjectiveManager::ModifyObjectiveCounter(Oid(0x61, 1), 1);
    EXPECT_EQ(ObjectiveManager::GetObjectiveCounter(Oid(0x61, 1)), 127);
    EXPECT_EQ(ObjectiveManager::GetObjectiveFlags(Oid(0x61, 1)) & 0x4, 0u) << "127 + 1 does not wrap to complete";
    // Setting clamps as well: 300 becomes 127, not the 44 that keeping only the low eight bits
    // would give.
    ObjectiveManager::SetObjectiveCounter(Oid(0x61, 1), 300);
    EXPECT_EQ(ObjectiveManager::GetObjectiveCounter(Oid(0x61, 1)), 127);
}

TEST_F(ObjectiveMessagesTest, TheNagRepeatsWhileOpen) {
    ObjectiveText(Oid(0x62, 1), "Find the radio");
    ObjectiveManager::AddObjective(Oid(0x62, 1), 0x2, 0);
    // The timer is in seconds while Tick takes frames: 5 seconds at 60 frames each are the 300
    // updates expected below.
    ObjectiveManager::SetObjectiveNagTimer(Oid(0x62, 1), 5.0f);
    std::vector<int> at;
    for (int update = 0; update < 1000; ++update) {
        ObjectiveManager::Tick(1.0f);
        if (!Shown().empty()) at.push_back(update);
    }
    // Four nags about 300 updates apart span about 900 of the 1000 updates, so the first must come
    // near the start rather than after a full interval.
    ASSERT_EQ(at.size(), 4u);
    for (std::size_t i = 1; i < at.size(); ++i) EXPECT_NEAR(at[i] - at[i - 1], 300, 1) << i;
    ObjectiveManager::SetObjectiveFlags(Oid(0x62, 1), 0x4);
    Shown();
    // 700 updates cover more than two nag intervals, enough for a timer still running to show
    // itself.
    for (int update = 0; update < 700; ++update) ObjectiveManager::Tick(1.0f);
    EXPECT_TRUE(Shown().empty()) << "no nag once complete";
}

TEST_F(ObjectiveMessagesTest, MessagesCompleteAndCountAndTheNextCompassObjectivePulses) {
    ObjectiveText(Oid(0x63, 1), "Reach the bridge{Bridge reached}");
    ObjectiveText(Oid(0x63, 2), "Clear # houses{Houses clear}# houses left");
    ObjectiveManager::AddObjective(Oid(0x63, 1), 0x2, 0);
    ObjectiveManager::AddObjective(Oid(0x63, 2), 0x2, 0);
    // The targets are set in reverse order, yet slot 0 is picked: the order of setting them does
    // not decide.
    ObjectiveManager::SetObjectiveTargetTrigger(Oid(0x63, 2), host);
    ObjectiveManager::SetObjectiveTargetTrigger(Oid(0x63, 1), host);
    ASSERT_EQ(ObjectiveManager::PickCompassObjective(), 0);
    ASSERT_EQ(ObjectiveManager::SetMessage(Oid(0x63, 1), eObjectiveComplete, kFirstMessage), 1);
    // Starting from 2, the two broadcasts at the end bring the counter to 1 and then to 0.
    ObjectiveManager::SetObjectiveCounter(Oid(0x63, 2), 2);
    ASSERT_EQ(ObjectiveManager::SetMessage(Oid(0x63, 2), eObjectiveDecrement, kSecondMessage), 1);
    Shown();
    float scale = 0.0f, alpha = 0.0f;
    EXPECT_FALSE(ObjectiveManager::GetCompassPulse(1, &scale, &alpha));

    // Completing slot 0 by message also releases its registration, moves the compass on to slot 1
    // and starts the pulse there.
    Broadcast(kFirstMessage);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"message 0 Bridge reached"}));
    EXPECT_EQ(ObjectiveManager::Slot(0).completeReg, tavimessman::kNoRegistration) << "ended";
    EXPECT_EQ(ObjectiveManager::CurrentObjective(), 1);
    // The pulse over its ten seconds (t counts down).
    const struct {
        // Frames added since the previous row, not since the start. The rows fall at 0, 37.5, 360
        // and 600 frames, which is 0, 0.625, 6 and 10 seconds; at 10 the pulse is over.
        float advanceFrames;
        bool pulsing;
        float scale, alpha;
    } pulse[] = {{0.0f, true, 3.9375f, 0.05f}, {37.5f, true, 1.96875f, 0.65f}, {322.5f, true, 1.8f, 0.29f},
                 {240.0f, false, 0.0f, 0.0f}};
    for (const auto& p : pulse) {
        ObjectiveManager::Tick(p.advanceFrames);
        EXPECT_EQ(ObjectiveManager::GetCompassPulse(1, &scale, &alpha), p.pulsing) << p.advanceFrames;
        // Once the pulse has ended, only the return value is checked, not scale and alpha.
        if (!p.pulsing) continue;
        EXPECT_NEAR(scale, p.scale, 1e-4f) << p.advanceFrames;
        EXPECT_NEAR(alpha, p.alpha, 1e-4f) << p.advanceFrames;
    }
    Shown();

    Broadcast(kSecondMessage);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"message 0 1 houses left"}));
    // The step from 1 to 0 prints the completion text in place of "0 houses left".
    Broadcast(kSecondMessage);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"message 0 Houses clear"}));
    EXPECT_EQ(ObjectiveManager::GetObjectiveFlags(Oid(0x63, 2)), 0x7u);
    EXPECT_EQ(ObjectiveManager::Slot(1).decrementReg, tavimessman::kNoRegistration) << "ended";
    EXPECT_EQ(ObjectiveManager::PickCompassObjective(), -1) << "nothing open is left";
}

TEST_F(ObjectiveMessagesTest, ACounterSetToZeroHearsNoMoreCounting) {
    ObjectiveText(Oid(0x64, 1), "Count{Done}# now");
    ObjectiveManager::AddObjective(Oid(0x64, 1), 0x2, 0);
    ObjectiveManager::SetObjectiveCounter(Oid(0x64, 1), 2);
    ASSERT_EQ(ObjectiveManager::SetMessage(Oid(0x64, 1), eObjectiveIncrement, kFirstMessage), 1);
    Broadcast(kFirstMessage);
    EXPECT_EQ(ObjectiveManager::GetObjectiveCounter(Oid(0x64, 1)), 3);
    ObjectiveManager::SetObjectiveCounter(Oid(0x64, 1), 0);
    Shown();
    // The increment message was heard before (2 became 3), but after the reset to 0 it must leave
    // the counter at 0 rather than raise it to 1.
    Broadcast(kFirstMessage);
    EXPECT_EQ(ObjectiveManager::GetObjectiveCounter(Oid(0x64, 1)), 0);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(ObjectiveMessagesTest, TheMatchsFormShowsNothing) {
    // Overrides the fixture's setting before the objective is added, so every step below runs
    // without the campaign forms.
    ObjectiveManager::SetCampaignForms(false);
    ObjectiveText(Oid(0x65, 1), "Hold{Held}# left");
    ObjectiveManager::AddObjective(Oid(0x65, 1), 0x2, 0);
    ObjectiveManager::SetObjectiveNagTimer(Oid(0x65, 1), 1.0f);
    ObjectiveManager::SetObjectiveCounter(Oid(0x65, 1), 4);
    ObjectiveManager::ModifyObjectiveCounter(Oid(0x65, 1), -4);
    ObjectiveManager::PrintObjective(Oid(0x65, 1));
    ObjectiveManager::SetObjectiveFlags(Oid(0x65, 1), 0x4);
    // 200 updates would be time for several nags at a 1 second interval.
    for (int update = 0; update < 200; ++update) ObjectiveManager::Tick(1.0f);
    EXPECT_TRUE(Shown().empty());
    // Only the display is suppressed: the counter still goes from 4 to 0.
    EXPECT_EQ(ObjectiveManager::GetObjectiveCounter(Oid(0x65, 1)), 0);
    EXPECT_EQ(ObjectiveManager::PickCompassObjective(), -1);
}

}  // namespace
