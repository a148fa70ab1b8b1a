// The mission natives: the objective and help-message natives read their
// arguments and forward them (names resolved to entities, triggers and
// splines; help only while the player's settings want it); the custom
// trigger's natives answer only for a custom trigger.

#include "script/natives_fixture.h"

#include "core/settings_record.h"
#include "god/god_named_object.h"
#include "script/natives/services/mission_native_services.h"
#include "script/natives/services/native_services.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

std::string Id(GodID id) { return std::to_string(id.first) + "," + std::to_string(id.second); }

// The attribute has the compiler check the arguments against the format, as it does for printf.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Log(const char* format, ...) {
    // vsnprintf cuts a longer line at 159 characters plus the terminator, so it cannot run past
    // the buffer.
    char line[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    ServiceLog().push_back(line);
}

class MissionNativesTest : public NativesTest {
protected:
    // Replaces the objective and custom trigger services with hooks that log their arguments or
    // return easily recognised values, and points the settings at a record owned by the fixture.
    void SetUp() override {
        NativesTest::SetUp();
        ServiceLog().clear();
        // No hook is given for the objective counter; the test of the forwarded arguments relies
        // on that for its -1.
        ObjectiveNativeServices o;
        o.addObjective = [](GodID id, std::uint32_t flags, std::int32_t number) {
            Log("add %s 0x%x %d", Id(id).c_str(), flags, number);
        };
        // The answer is computed from the id, so {7, 8} gives 16 only if the second half arrives
        // intact.
        o.flags = [](GodID id) { return id.second * 2u; };
        o.setMessage = [](GodID id, int kind, int message) {
            Log("message %s %d %d", Id(id).c_str(), kind, message);
            return 1;
        };
        o.setTargetEntity = [](GodID, GameEntity* e) { Log("target entity %s", e ? "set" : "none"); };
        o.setTargetTrigger = [](GodID, Trigger* t) { Log("target trigger %s", t ? "set" : "none"); };
        o.setSplinePath = [](GodID, std::uintptr_t spline) { Log("spline %lu", static_cast<unsigned long>(spline)); };
        o.addSubTarget = [](GameEntity*) { Log("sub-target"); };
        o.displayHelp = [](GodID id, int timed, int front) {
            Log("help %s %d %d", Id(id).c_str(), timed, front);
            return 1;
        };
        o.clearAllHelp = [](int fade) { Log("clear %d", fade); };
        SetObjectiveNativeServices(o);
        CustomTriggerNativeServices c;
        // 44 differs from the 0 that a trigger of another type gets, so a result shows whether the
        // hook was asked.
        c.startMessage = [](Trigger*) { return 44; };
        c.sceneId = [](Trigger*, int n) { return n * 10; };
        c.sendMessages = [](Trigger*) { Log("send"); };
        SetCustomTriggerNativeServices(c);
        m_savedSettings = GetSettingsRecord();
        m_settings.hintMessages = 1;
        SetSettingsRecord(&m_settings);
    }
    void TearDown() override {
        // m_settings is a member, so the global pointer must leave it before the fixture is
        // destroyed.
        SetSettingsRecord(m_savedSettings);
        SetObjectiveNativeServices(ObjectiveNativeServices{});
        SetCustomTriggerNativeServices(CustomTriggerNativeServices{});
        ServiceLog().clear();
        NativesTest::TearDown();
    }
    // Swapping leaves the log empty, so each check sees only what was logged since the last one.
    std::vector<std::string> Taken() {
        std::vector<std::string> out;
        out.swap(ServiceLog());
        return out;
    }

    SettingsRecord m_settings{};
    SettingsRecord* m_savedSettings = nullptr;
};

TEST_F(MissionNativesTest, ObjectiveNativesForwardTheirArguments) {
    EXPECT_EQ(Call("AddObjective", {7, 8, I(0x40), I(0x105)}), Cells{});
    EXPECT_EQ(Call("GetObjectiveFlags", {7, 8}), Cells{16});
    // The script passes only the id and the message; the native adds the kind, which is the 2 in
    // "message 7,8 2 3". The hook's return value of 1 comes back as the result cell.
    EXPECT_EQ(Call("SetFailMessage", {7, 8, I(3)}), Cells{1});
    EXPECT_EQ(Call("GetObjectiveCounter", {7, 8}), Cells{I(-1)}) << "a back end left out answers not found";
    // 0x105 arrives whole as 261, not cut to a byte. The flags and counter calls log nothing, so
    // two lines are left.
    EXPECT_EQ(Taken(), (std::vector<std::string>{"add 7,8 0x40 261", "message 7,8 2 3"}));
}

// {0x70, 1} names an entity, {0x70, 2} a trigger and {0x70, 9} nothing.
TEST_F(MissionNativesTest, TargetsAndSplinesResolveTheirNames) {
    NativeEntity* entity = NewEntity();
    NameEntity(GodID{0x70, 1}, entity);
    FakeTrigger* trigger = NewTrigger(3);
    NameTrigger(GodID{0x70, 2}, trigger);
    Call("SetObjectiveTarget", {7, 8, 0x70, 1});
    Call("SetObjectiveTarget", {7, 8, 0x70, 9});
    Call("AddSubObjectiveTarget", {0x70, 1});
    Call("AddSubObjectiveTarget", {0x70, 2});
    // The id with both halves all ones is still forwarded, as spline 0, whereas the unknown name
    // on the next line is dropped before the hook.
    Call("SetObjectiveSplinePath", {7, 8, 0xFFFFFFFFu, 0xFFFFFFFFu});
    Call("SetObjectiveSplinePath", {7, 8, 0x70, 9});
    EXPECT_EQ(Taken(), (std::vector<std::string>{"target entity set", "sub-target", "spline 0"}))
        << "unknown names and a trigger as a sub-target do nothing";
}

// The setting is read at each call: the first message passes, and the second is dropped once
// hintMessages is 0. Clearing still works with the setting off, and its argument 2 reaches the
// hook as 1.
TEST_F(MissionNativesTest, HelpMessagesFollowThePlayersSetting) {
    Call("DisplayHelpMessage", {5, 6, I(1), I(0)});
    m_settings.hintMessages = 0;
    Call("DisplayHelpMessage", {5, 7, I(0), I(1)});
    Call("ClearAllHelpMessages", {I(2)});
    EXPECT_EQ(Taken(), (std::vector<std::string>{"help 5,6 1 0", "clear 1"}));
}

TEST_F(MissionNativesTest, CustomNativesAnswerOnlyForACustomTrigger) {
    FakeTrigger* custom = NewTrigger(1);
    // Type 11 is what the natives accept as a custom trigger; 5 stands for the other types.
    custom->type = 11;
    FakeTrigger* other = NewTrigger(2);
    other->type = 5;
    AIObject* mine = GiveAIObject(custom);
    AIObject* theirs = GiveAIObject(other);
    // The hook answers n * 10, so scene 2 gives 20. It would give 30 for 3 and -10 for -1, so the
    // zeros expected there show that the native itself refuses those numbers. The last row has no
    // calling AI object and also gets 0.
    const struct {
        const char* native;
        Cells args;
        AIObject* owner;
        Cells result;
    } cases[] = {
        {"Custom_GetStartMessage", {}, mine, {44}},    {"Custom_GetStartMessage", {}, theirs, {0}},
        {"Custom_GetSceneID", {I(2)}, mine, {20}},     {"Custom_GetSceneID", {I(1)}, theirs, {0}},
        {"Custom_GetSceneID", {I(0)}, mine, {0}},      {"Custom_GetSceneID", {I(3)}, mine, {0}},
        {"Custom_GetSceneID", {I(-1)}, mine, {0}},     {"Custom_GetSceneID", {I(2)}, nullptr, {0}},
    };
    for (const auto& c : cases) EXPECT_EQ(Call(c.native, c.args, c.owner), c.result) << c.native << " with " << c.args.size() << " cells";
    // Both triggers make the call, but a single "send" is expected, from the custom one.
    Call("Custom_SendMessages", {}, theirs);
    Call("Custom_SendMessages", {}, mine);
    Call("Custom_SetAnimatedObject", {I(4)}, mine);  // a trigger is no entity: nothing
    EXPECT_EQ(Taken(), (std::vector<std::string>{"send"}));
}

}  // namespace
