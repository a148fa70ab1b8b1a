// The presentation natives: motion blur, fog and clip distance, fog type,
// fades, rumble and slow motion, as they reach their services (recorded
// here), with the seconds turned into frames.
#include "script/natives_fixture.h"

#include "core/heap_layer.h"
#include "framework/game_clock.h"
#include "framework/rw_object_plugins.h"
#include "framework/run_state.h"
#include "god/god_database.h"
#include "god/god_string.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_geometry.h"
#include "platform/rw/rp_user_data.h"
#include "script/natives/entities/script_entity_render_natives.h"
#include "script/natives/effects/script_render_natives.h"
#include "world/animation/anim_object.h"
#include "world/banks/render_parts.h"

#include "script/natives/core/script_natives.h"

#include <climits>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_renderCalls;

// Formats both the stubs' calls and the expected ones, so the two sides cannot differ in layout;
// values that a service does not have read as 0. Numbers pass through float and %g, which keeps
// six significant digits: 12000 prints in full, a seven-digit value would be rounded.
std::string Text(const char* what, float a, float b = 0.0f, float c = 0.0f, float d = 0.0f) {
    char line[128];
    std::snprintf(line, sizeof line, "%s %g %g %g %g", what, a, b, c, d);
    return line;
}

class RenderNativesTest : public NativesTest {
protected:
    // Besides the services, the run state and clock mode are saved, because the tests below write
    // the first directly and change the second through TimeScale. TearDown restores all three, so
    // one test's restart state cannot block another's fade.
    void SetUp() override {
        NativesTest::SetUp();
        m_saved = GetScriptRenderServices();
        m_runState = RunState;
        m_clockMode = GameClockMode;
        g_renderCalls.clear();
        ScriptRenderServices s;
        s.startMotionBlur = [](int a, float d, float f) { g_renderCalls.push_back(Text("blur", a, d, f)); };
        s.rampFogDistance = [](float t, float f) { g_renderCalls.push_back(Text("fog", t, f)); };
        s.rampClipDistance = [](float t, float f) { g_renderCalls.push_back(Text("clip", t, f)); };
        s.setFogType = [](int t) { g_renderCalls.push_back(Text("fogtype", t)); };
        s.startFade = [](int k, float sec) { g_renderCalls.push_back(Text("fade", k, sec)); };
        s.setVibration = [](int p, int sm, int l, int f) { g_renderCalls.push_back(Text("rumble", p, sm, l, f)); };
        SetScriptRenderServices(s);
    }
    void TearDown() override {
        SetScriptRenderServices(m_saved);
        RunState = m_runState;
        GameClockMode = m_clockMode;
        NativesTest::TearDown();
    }
    // Also checks that the native leaves no cells, so it suits natives without a result.
    std::vector<std::string> Calls(const std::string& native, const Cells& args) {
        g_renderCalls.clear();
        EXPECT_EQ(Call(native, args), Cells{}) << native << " leaves nothing";
        return g_renderCalls;
    }

    ScriptRenderServices m_saved;
    std::uint32_t m_runState = 0;
    std::int32_t m_clockMode = 0;
};

using Lines = std::vector<std::string>;

TEST_F(RenderNativesTest, SecondsBecomeFramesAndTheBlurKeepsLowBytes) {
    struct Case {
        const char* native;
        Cells args;
        std::string call;
    };
    // Blur values keep their low byte: 456 - 256 = 200, and -1 becomes 255. A time of -1e20 ends
    // as 0, and one that is not a number counts as 0 frames. Fog and clip distances are multiplied
    // by 100, so 50 gives 5000, with their times in frames. Fog types 7 and -1 fall back to 0.
    // Fades differ from the rest in keeping their time in seconds, with kind 0 for in and 1 for
    // out. A level of 0xFFFF reads as -1 once its 16 bits are taken as signed.
    const Case cases[] = {
        // 5 s is 300 frames, of which the low byte is 44; 1 s is 60.
        {"SetMotionBlur", {I(200), F(5.0f), F(1.0f)}, Text("blur", 200, 44, 60)},
        {"SetMotionBlur", {I(456), F(0.5f), F(0.25f)}, Text("blur", 200, 30, 15)},
        // Seconds saturate into frames before the AND: a huge time is 255.
        {"SetMotionBlur", {I(-1), F(1e20f), F(-1e20f)}, Text("blur", 255, 255, 0)},
        {"SetMotionBlur", {I(10), F(std::nanf("")), F(1.0f)}, Text("blur", 10, 0, 60)},
        {"SetFogDistance", {F(50.0f), F(1.0f)}, Text("fog", 5000, 60)},
        {"SetClipDistance", {F(120.0f), F(0.5f)}, Text("clip", 12000, 30)},
        {"SetFogType", {I(2)}, Text("fogtype", 2)},
        {"SetFogType", {I(7)}, Text("fogtype", 0)},
        {"SetFogType", {I(-1)}, Text("fogtype", 0)},
        {"RenderFadeIn", {F(2.0f)}, Text("fade", 0, 2)},
        {"RenderFadeOut", {F(1.5f)}, Text("fade", 1, 1.5f)},
        // The level is the cell's low 16 bits, signed; the time in frames.
        {"ControllerShake", {I(0), I(1), I(0x12345), F(0.5f)}, Text("rumble", 0, 1, 0x2345, 30)},
        {"ControllerShake", {I(1), I(0), I(0xFFFF), F(2.0f)}, Text("rumble", 1, 0, -1, 120)},
    };
    // Comparing with a list of one line also catches a native that calls its service twice.
    for (const Case& c : cases) EXPECT_EQ(Calls(c.native, c.args), Lines{c.call}) << c.native;
}

TEST_F(RenderNativesTest, NoFadeOutDuringARestartOrLevelEnd) {
    for (std::uint32_t state : {eRunLevelRestart, eRunLevelEnd, eRunQuitRequested, eRunNextLevelRequested}) {
        // The state is combined with the running bit, so the native has to test for the single bit
        // and not compare the whole word.
        RunState = eRunRunning | state;
        EXPECT_EQ(Calls("RenderFadeOut", {F(1.0f)}), Lines{}) << state;
        EXPECT_EQ(Calls("RenderFadeIn", {F(1.0f)}), Lines{Text("fade", 0, 1)}) << "a fade in still runs";
    }
    // Pausing is the counter-example: another bit beside running that must not hold back the fade
    // out.
    RunState = eRunRunning | eRunPaused;
    EXPECT_EQ(Calls("RenderFadeOut", {F(1.0f)}), Lines{Text("fade", 1, 1)});
}

TEST_F(RenderNativesTest, OnlyOneFifthIsSlowMotion) {
    // 3 s * 60 = 180 frames on the mode timer.
    Call("TimeScale", {F(0.2f), F(3.0f)});
    EXPECT_EQ(GameClockMode, eClockFixedStep);
    EXPECT_FLOAT_EQ(GameClock().modeTimer, 180.0f);
    // The clock is still in fixed step from the call above, so this also shows that another scale
    // ends slow motion early.
    Call("TimeScale", {F(0.5f), F(2.0f)});
    EXPECT_EQ(GameClockMode, eClockNormal) << "0.5 is normal speed";
}

TEST_F(RenderNativesTest, WithoutServicesTheNativesOnlyTakeTheirArguments) {
    // A default set has no services assigned, so each native listed below must check for its
    // service before calling it.
    SetScriptRenderServices(ScriptRenderServices{});
    for (const char* native : {"SetMotionBlur", "SetFogDistance", "SetClipDistance", "SetFogType", "RenderFadeIn",
                               "RenderFadeOut", "ControllerShake"}) {
        // The argument count comes from the native's own signature, so the list needs no counts of
        // its own. The same cell, 1, fills every argument whatever its type.
        const int cells = NativeSignatureCells(FindNativeEntry(native)->arguments);
        EXPECT_EQ(Call(native, Cells(static_cast<std::size_t>(cells), I(1))), Cells{}) << native;
    }
}

}  // namespace

namespace {

// Runs the entity look natives against real entities, clumps and atomics and reads the changed
// fields back, instead of logging calls as the fixture above does. Stub services go in just where
// a test needs one, and TearDown restores the saved set.
class EntityRenderNativesTest : public NativesTest {
protected:
    // RenderWare plugins must be attached before the engine opens and before any object that
    // carries their data is created. NamedPart relies on the user data plugin for its name array.
    void AttachPlugins() override {
        NativesTest::AttachPlugins();
        ASSERT_TRUE(AtomicLinkPluginAttach());
        ASSERT_TRUE(RpUserDataPluginAttach());
    }
    void SetUp() override {
        NativesTest::SetUp();
        m_look = GetScriptEntityLookServices();
    }
    void TearDown() override {
        SetScriptEntityLookServices(m_look);
        NativesTest::TearDown();
    }
    // A model part named by its geometry's first text, as models carry it.
    static RpAtomic* NamedPart(RpClump* clump, const char* name) {
        // The geometry is empty, as the name in its user data is all that the lookup needs. The
        // clump takes over the atomic, so the returned pointer is good until RpClumpDestroy and
        // must not be destroyed separately.
        RpAtomic* atomic = RpAtomicCreate();
        RpGeometry* geometry = RpGeometryCreate(0, 0, 0);
        const RwInt32 at = RpGeometryAddUserDataArray(geometry, "name", rpSTRINGUSERDATA, 1);
        RpUserDataArraySetString(RpGeometryGetUserDataArray(geometry, at), 0, name);
        RpAtomicSetGeometry(atomic, geometry, 0);
        // Gives up the creating reference, leaving the atomic's own; without this the geometry
        // would outlive the clump.
        RpGeometryDestroy(geometry);  // the atomic holds it
        RpAtomicSetFlags(atomic, rpATOMICRENDER);
        RpClumpAddAtomic(clump, atomic);
        return atomic;
    }
    // A text record of the database under the id.
    static void Text(GodID id, const char* text) {
        // Inside this fixture the name hides the file's other Text, which formats calls. The
        // record is built in place in pool memory and its characters in a separate block with room
        // for the closing zero: "door" takes 5 bytes. A failed ASSERT returns from this helper
        // alone, and the test carries on.
        void* memory = GodAssetPoolAlloc(static_cast<int>(sizeof(GodString)));
        ASSERT_NE(memory, nullptr);
        auto* record = new (memory) GodString(id);
        record->text = static_cast<char*>(MemAllocRaw(std::strlen(text) + 1));
        std::memcpy(record->text, text, std::strlen(text) + 1);
        ASSERT_TRUE(GodAssetRegister(record));
    }
    static float Radius(RpAtomic* atomic) { return RpAtomicGetBoundingSphere(atomic)->radius; }
    ScriptEntityLookServices m_look;
};

// The second animation object the characters' service gives.
AnimObject* g_second = nullptr;

TEST_F(EntityRenderNativesTest, TheOwnersFadeAndRenderPartsFollowTheScript) {
    NativeEntity* entity = NewEntity();
    AIObject* owner = GiveAIObject(entity);
    // Without a model every part reads as shown, and setting one is harmless.
    EXPECT_EQ(Call("GetRenderPartState", {I(5)}, owner), Cells{I(1)});
    EXPECT_EQ(Call("SetRenderPartState", {I(5), I(0)}, owner), Cells{});

    RpClump* model = RpClumpCreate();
    for (int i = 0; i < 3; ++i) RpClumpAddAtomic(model, RpAtomicCreate());
    // Starts with part 0 shown and parts 1 and 2 hidden; the masks in the table build on this.
    ClumpSetRenderPartState(model, 0b001);
    entity->m_renderClump.Set(model);
    struct Case {
        int part, on;
        std::uint32_t mask;
    };
    // Parts count by their low five bits: 33 and -31 are part 1.
    const Case cases[] = {{33, 1, 0b011}, {0, 0, 0b010}, {2, 1, 0b110}, {1, 0, 0b100}, {-31, 1, 0b110}};
    // The rows are cumulative and cannot be reordered: 001 becomes 011 with part 1 on, 010 with
    // part 0 off, 110 with part 2 on, 100 with part 1 off, and 110 again through -31.
    for (const Case& c : cases) {
        Call("SetRenderPartState", {I(c.part), I(c.on)}, owner);
        EXPECT_EQ(ClumpGetRenderPartState(model) & 7u, c.mask) << c.part << " " << c.on;
        // Reads back with the same unreduced number, so getter and setter must both reduce 33 to
        // part 1.
        EXPECT_EQ(Call("GetRenderPartState", {I(c.part)}, owner), Cells{I(c.on)}) << c.part;
    }
    // The entity lets go of the model first, as it would otherwise point at a destroyed clump.
    // Destroying the clump takes its three atomics along.
    entity->m_renderClump.Set(nullptr);
    RpClumpDestroy(model);

    Call("SetFadeLevel", {F(0.25f)}, owner);
    EXPECT_FLOAT_EQ(entity->m_fadeLevel, 0.25f);
    Call("SetFadeLevel", {F(std::nanf(""))}, owner);
    EXPECT_FLOAT_EQ(entity->m_fadeLevel, 0.25f) << "a level that is not a number is refused";
    // A fade out takes 0.2 s at least; a time that is not a number the least.
    for (const auto& [seconds, frames] : {std::pair{2.0f, 120.0f}, std::pair{0.0f, 12.0f},
                                          std::pair{std::nanf(""), 12.0f}}) {
        // 2 s * 60 = 120 frames, and the least time is 0.2 * 60 = 12. The level must go back to 1,
        // which the first round proves, since 0.25 is left over from above.
        Call("SetFadeOut", {F(seconds)}, owner);
        EXPECT_FLOAT_EQ(entity->m_fadeTime, frames) << seconds;
        EXPECT_FLOAT_EQ(entity->m_fadeLevel, 1.0f);
        EXPECT_TRUE(entity->HasState(eEntityFading));
    }
}

TEST_F(EntityRenderNativesTest, PriorityScaleAndSizeAreTheOwnersOwn) {
    NativeEntity* entity = NewEntity();
    AIObject* owner = GiveAIObject(entity);
    Call("SetRenderPriority", {I(3)}, owner);
    EXPECT_EQ(entity->m_renderSortKey, 3u);

    Call("SetMyWidthHeight", {F(30.0f), F(80.0f)}, owner);
    EXPECT_FLOAT_EQ(entity->m_radius, 30.0f);
    EXPECT_FLOAT_EQ(entity->m_halfHeight, 80.0f);
    // The height of 10 is valid on its own, yet it must not be stored when the width is refused.
    Call("SetMyWidthHeight", {F(std::nanf("")), F(10.0f)}, owner);
    EXPECT_FLOAT_EQ(entity->m_radius, 30.0f) << "a size that is not a number is refused whole";
    EXPECT_FLOAT_EQ(entity->m_halfHeight, 80.0f);

    // The scale reaches both animation objects, the scale field, the size
    // and the spheres of the collision atomic and of the proxy beside the
    // model, whose centre sits at half the new height.
    AnimObject first(0, 0, nullptr);
    AnimObject second(0, 0, nullptr);
    entity->m_anim = &first;
    g_second = &second;
    ScriptEntityLookServices look;
    // The stub has no capture, so the local object reaches it through g_second, which has to be
    // set before the native runs.
    look.secondAnimObject = [](GameEntity*) { return g_second; };
    SetScriptEntityLookServices(look);
    RpAtomic* collision = RpAtomicCreate();
    RpAtomic* proxy = RpAtomicCreate();
    // The centre is off the origin, so that a moved centre can be told from one left alone.
    const RwSphere ten{{1.0f, 2.0f, 3.0f}, 10.0f};
    RpAtomicSetBoundingSphere(collision, &ten);
    RpAtomicSetBoundingSphere(proxy, &ten);
    entity->m_collisionAtomic.Set(collision);
    entity->m_worldAtomic.Set(proxy);
    // Doubling takes the radius from 30 to 60, the half height from 80 to 160 and both spheres
    // from 10 to 20. The collision sphere keeps its centre at y 2, while the proxy's moves to 160
    // / 2 = 80.
    Call("SetEntityScale", {F(2.0f)}, owner);
    EXPECT_FLOAT_EQ(first.m_scale, 2.0f);
    EXPECT_FLOAT_EQ(second.m_scale, 2.0f);
    EXPECT_FLOAT_EQ(entity->GetScale(), 2.0f);
    EXPECT_FLOAT_EQ(entity->m_radius, 60.0f);
    EXPECT_FLOAT_EQ(entity->m_halfHeight, 160.0f);
    EXPECT_FLOAT_EQ(Radius(collision), 20.0f);
    EXPECT_FLOAT_EQ(RpAtomicGetBoundingSphere(collision)->center.y, 2.0f);
    EXPECT_FLOAT_EQ(Radius(proxy), 20.0f);
    EXPECT_FLOAT_EQ(RpAtomicGetBoundingSphere(proxy)->center.y, 80.0f);
    // The same scale again is not a no-op: the field is overwritten with 2, but sizes multiply on
    // what they already are, 60 to 120 and 20 to 40 for the proxy. A script that repeats the call
    // keeps growing its entity.
    Call("SetEntityScale", {F(2.0f)}, owner);
    EXPECT_FLOAT_EQ(entity->GetScale(), 2.0f) << "the field is set";
    EXPECT_FLOAT_EQ(entity->m_radius, 120.0f) << "the size is multiplied again";
    EXPECT_FLOAT_EQ(Radius(proxy), 40.0f);
    Call("SetEntityScale", {F(std::nanf(""))}, owner);
    EXPECT_FLOAT_EQ(entity->m_radius, 120.0f) << "a scale that is not a number is refused";
    EXPECT_FLOAT_EQ(first.m_scale, 2.0f);

    // The animation objects live on this test's stack and the atomics are destroyed below, so the
    // entity has to drop its pointers before the base fixture cleans up.
    entity->m_anim = nullptr;
    g_second = nullptr;
    entity->m_collisionAtomic.Set(nullptr);
    entity->m_worldAtomic.Set(nullptr);
    RpAtomicDestroy(collision);
    RpAtomicDestroy(proxy);
}

TEST_F(EntityRenderNativesTest, PartsByNameTakeTheNameFromTheTextRecord) {
    NativeEntity* entity = NewEntity();
    AIObject* owner = GiveAIObject(entity);
    RpClump* model = RpClumpCreate();
    // Upper case here against the lower case text record is what tests the match without case.
    RpAtomic* door = NamedPart(model, "DOOR");
    RpAtomic* wheel = NamedPart(model, "wheel");
    entity->m_renderClump.Set(model);
    Text({7, 1}, "door");
    const auto shown = [](RpAtomic* a) { return (RpAtomicGetFlags(a) & rpATOMICRENDER) != 0; };
    // The first two cells are the id of the text record, not the name itself; the native fetches
    // "door" from the database and compares it with the parts' names.
    Call("SetRenderPartStateByName", {7u, 1u, I(0)}, owner);
    EXPECT_FALSE(shown(door)) << "names match without case";
    EXPECT_TRUE(shown(wheel));
    Call("SetRenderPartStateByName", {7u, 1u, I(1)}, owner);
    EXPECT_TRUE(shown(door));
    // A name that is no text record, or not loaded, switches nothing.
    Call("SetRenderPartStateByName", {7u, 2u, I(0)}, owner);
    // The door is shown again by the call before, so a wrong match on the missing record would be
    // visible here.
    EXPECT_TRUE(shown(door));
    EXPECT_TRUE(shown(wheel));
    entity->m_renderClump.Set(nullptr);
    RpClumpDestroy(model);
    Call("SetRenderPartStateByName", {7u, 1u, I(0)}, owner);  // without a model: nothing
}

TEST_F(EntityRenderNativesTest, OnlyAVehicleSwitchesToItsDestroyedModel) {
    ScriptEntityLookServices look;
    // The stub answers 1, so the 0 expected below cannot have come from the service: the native
    // must decide by the owner's type before it calls.
    look.switchToDestroyedClump = [](VehicleEntity*) { return 1; };
    SetScriptEntityLookServices(look);
    AIObject* owner = GiveAIObject(NewEntity());
    EXPECT_EQ(Call("SwitchToDestroyedClump", {}, owner), Cells{I(0)}) << "other owners answer 0";
    EXPECT_EQ(Call("SwitchToDestroyedClump", {}), Cells{I(0)}) << "and so does no owner";
}

}  // namespace
