/*
 * Checks how entity atomics are collected, sorted by depth and drawn, and how the light state
 * carries over from one atomic to the next. The sorting tests fill a list by hand with loose
 * atomics or run a whole pass over a world. The lighting tests draw single atomics between
 * BeginEntityPass and EndEntityPass, planting known colours in the lights to tell a fresh setup
 * from a cached one. The fixture adds an optional ambient light and small geometries, which it
 * releases before the base fixture destroys the atomics.
 */
#include "render/render_fixture.h"

#include "framework/level_lights.h"
#include "framework/level_sections.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_geometry.h"
#include "platform/rw/rp_light.h"
#include "platform/rw/rp_sky.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_draw_record.h"
#include "platform/rw/rw_software_lighting.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_render_state.h"
#include "render/camera_passes.h"
#include "render/entity_lighting.h"
#include "render/entity_pipeline.h"
#include "platform/gs/vu1_packet.h"
#include "platform/rw/rx_pipeline.h"
#include "render/render_settings.h"
#include "render/renderer_hooks.h"
#include "render/sorted_entity_pass.h"
#include "world/entity/game_entity.h"
#include "world/collision/zones.h"

#include <cstring>
#include <map>

namespace {

// The depth-test state is noted during the draw because a pass may change it again before the test
// can look.
std::map<const RpAtomic*, std::uintptr_t> g_zTestAtDraw;

// Takes the place of the fixture's callback where a test needs the state at the draw. It adds
// nothing to the draw record.
RpAtomic* RecordWithStates(RpAtomic* atomic) {
    RenderTest::drawn.push_back(atomic);
    g_zTestAtDraw[atomic] = RwRenderStateValue(rwRENDERSTATEZTESTENABLE);
    return atomic;
}

class SortedEntityPassTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        g_zTestAtDraw.clear();
    }
    void TearDown() override {
        // The light leaves the level's list and its world before it is destroyed. It may be in no
        // world by now, hence the check.
        if (m_ambient) {
            LevelLightRemove(m_ambient);
            if (RpWorld* w = RpLightGetWorld(m_ambient)) RpWorldRemoveLight(w, m_ambient);
            RpLightDestroy(m_ambient);
        }
        // RenderWare counts references to a geometry, so this gives up the fixture's own; atomics
        // still using one are destroyed in the base TearDown.
        for (RpGeometry* g : m_geometries) RpGeometryDestroy(g);
        RenderTest::TearDown();
    }
    // All loose atomics share one position, so their draw order can come only from the depth
    // handed to SortedAtomicInsert.
    RpAtomic* Loose() { return MakeAtomic(nullptr, RwV3d{0, 0, 0}, 1); }
    // Call it at most once in a test, as m_ambient remembers a single light for TearDown.
    void GiveAmbient(const RwRGBAReal& colour) {
        m_ambient = RpLightCreate(rpLIGHTAMBIENT);
        RpLightSetColor(m_ambient, &colour);
        LevelLightAdd(m_ambient);
    }
    // The prelit choice decides which lighting an atomic gets in these tests: prelit ones draw
    // with lights off, the others are lit.
    RpAtomic* WithGeometry(RpAtomic* atomic, bool prelit) {
        RpGeometry* g = RpGeometryCreate(3, 1, prelit ? rpGEOMETRYPRELIT : rpGEOMETRYLIGHT);
        m_geometries.push_back(g);
        RpAtomicSetGeometry(atomic, g, 0);
        // Setting a geometry with flags 0 replaces the atomic's bounding sphere with the
        // geometry's, so a sphere of radius 1 is put back.
        const RwSphere sphere{{0, 0, 0}, 1};
        RpAtomicSetBoundingSphere(atomic, &sphere);
        return atomic;
    }
    RpLight* m_ambient = nullptr;
    std::vector<RpGeometry*> m_geometries;
};

TEST_F(SortedEntityPassTest, TreesDrawBackToFrontWithTiesInInsertionOrder) {
    SortedAtomicList list;
    RpAtomic* near = Loose();
    RpAtomic* far = Loose();
    RpAtomic* middle = Loose();
    // Inserted at depths 10, 30 and 20, so neither insertion order nor its reverse matches the
    // expected 30, 20, 10.
    SortedAtomicInsert(&list, near, 10.0f);
    SortedAtomicInsert(&list, far, 30.0f);
    SortedAtomicInsert(&list, middle, 20.0f);
    RenderSortedTree(&list, list.roots[0]);
    EXPECT_EQ(drawn, (std::vector<RpAtomic*>{far, middle, near}));

    drawn.clear();
    SortedAtomicList ties;
    std::vector<RpAtomic*> order;
    for (int i = 0; i < 5; ++i) {
        order.push_back(Loose());
        // The third atomic alone is deeper, at 50, and must move to the front without disturbing
        // the order of the four at 20.
        SortedAtomicInsert(&ties, order.back(), i == 2 ? 50.0f : 20.0f);
    }
    RenderSortedTree(&ties, ties.roots[0]);
    EXPECT_EQ(drawn, (std::vector<RpAtomic*>{order[2], order[0], order[1], order[3], order[4]}));
}

TEST_F(SortedEntityPassTest, The401stAtomicIsDrawnAtOnceBeforeTheSortedOnes) {
    SortedAtomicList list;
    std::vector<RpAtomic*> atomics;
    for (int i = 0; i < 401; ++i) {
        atomics.push_back(Loose());
        // Depths run from 400 down to 1 for the first 400 atomics, and the last one gets 0.
        SortedAtomicInsert(&list, atomics.back(), 400.0f - i);
    }
    // The list is full at 400, so the insert itself draws the extra atomic. At depth 0 it would
    // have come last if sorted, so its place at the front shows that it bypassed the tree.
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0], atomics[400]);
    EXPECT_EQ(list.count, 400);
    RenderSortedTree(&list, list.roots[0]);
    ASSERT_EQ(drawn.size(), 401u);
    EXPECT_EQ(drawn[1], atomics[0]) << "then the deepest";
    EXPECT_EQ(drawn[400], atomics[399]);
}

TEST_F(SortedEntityPassTest, APassCollectsOncePerAtomicSkipsKeptOutEntitiesAndSortsBadGroupsAsZero) {
    RpWorld* world = MakeWorld("w", 2);
    ASSERT_EQ(RpWorldGetNumWorldSectors(world), 2);
    GameEntity* shown = MakeEntity();
    GameEntity* kept = MakeEntity();
    GameEntity* front = MakeEntity();
    GameEntity* odd = MakeEntity();
    kept->SetState(eEntityNoRender);
    // The sort key picks the tree. Key 2 names a tree of its own, while key 7 is out of range and
    // falls back to tree 0.
    front->m_renderSortKey = 2;
    odd->m_renderSortKey = 7;
    // On the seam of the two sectors: tied to both.
    RpAtomic* both = MakeAtomic(world, RwV3d{0, -50, 300}, 40, shown);
    // It stands among the other atomics, so its absence from the result comes from its entity's
    // state.
    RpAtomic* out = MakeAtomic(world, RwV3d{40, -50, 250}, 5, kept);
    RpAtomic* top = MakeAtomic(world, RwV3d{-100, -50, 350}, 5, front);
    RpAtomic* bad = MakeAtomic(world, RwV3d{-40, -50, 150}, 5, odd);
    for (RpAtomic* a : {both, out, top, bad}) RpAtomicSetRenderCallBack(a, RecordWithStates);
    int ties = 0;
    // The callback returns the sector to keep the walk going; a null return would stop it. Without
    // two ties, drawing the atomic once would prove nothing about duplicates.
    RpAtomicForAllWorldSectors(
        both,
        [](RpWorldSector* s, void* n) -> RpWorldSector* {
            ++*static_cast<int*>(n);
            return s;
        },
        &ties);
    ASSERT_EQ(ties, 2) << "the seam atomic lies in both sectors";

    // Set before the pass so that the check afterwards can recognise this same value coming back.
    RwRenderStateSet(rwRENDERSTATECULLMODE, reinterpret_cast<void*>(std::uintptr_t{rwCULLMODECULLFRONT}));
    RenderSortedEntities(camera, world, 0);
    // Within tree 0 the atomic at z 300 precedes the one at z 150. The one at z 350 is the
    // deepest, yet it comes last because trees are drawn one after another and depth only orders
    // atomics inside a tree.
    EXPECT_EQ(drawn, (std::vector<RpAtomic*>{both, bad, top}))
        << "once each; group 7 sorts in tree 0 (drawn first), group 2 last";
    EXPECT_TRUE(shown->HasState(eEntityDrawn));
    EXPECT_FALSE(kept->HasState(eEntityDrawn)) << "flag 0x200000 keeps an entity out";
    EXPECT_EQ(g_zTestAtDraw[top], 1u) << "tree 2 draws with the depth test on";
    EXPECT_EQ(RwRenderStateValue(rwRENDERSTATECULLMODE), static_cast<std::uintptr_t>(rwCULLMODECULLFRONT))
        << "the pass's end restores culling";
    EXPECT_EQ(SortedAtomicGroup(bad), 0);
    EXPECT_EQ(SortedAtomicGroup(top), 2);

    drawn.clear();
    RenderSortedEntities(camera, world, 0);
    EXPECT_EQ(drawn.size(), 3u) << "a new pass collects them again";
}

TEST_F(SortedEntityPassTest, PrelitPropsGetBlackLightsAndTheNextLitAtomicGetsThemBack) {
    GiveAmbient(RwRGBAReal{0.25f, 0.25f, 0.25f, 1});
    RpLight* slot0 = RendererLight(0);
    // White makes both changes visible: lights off takes the slot to 0, and a restore brings it
    // back to 1.
    const RwRGBAReal white{1, 1, 1, 1};
    RpLightSetColor(slot0, &white);
    RpWorld* world = MakeWorld("w");
    ASSERT_TRUE(BeginEntityPass(camera, world, 1, 0.0f));
    ResetEntityLightState();
    RpAtomic* prop = WithGeometry(Loose(), true);
    RpAtomic* prop2 = WithGeometry(Loose(), true);
    GameEntity* e = MakeEntity();
    GameEntity* f = MakeEntity();
    // Two atomics share one entity and the third has another, which separates a cache hit from a
    // miss.
    RpAtomic* lit = WithGeometry(MakeAtomic(nullptr, RwV3d{0, 0, 0}, 1, e), false);
    RpAtomic* lit2 = WithGeometry(MakeAtomic(nullptr, RwV3d{0, 0, 0}, 1, e), false);
    RpAtomic* other = WithGeometry(MakeAtomic(nullptr, RwV3d{0, 0, 0}, 1, f), false);

    RenderEntityAtomic(prop, nullptr, nullptr);
    EXPECT_EQ(GetEntityLightState().kind, 2);
    EXPECT_EQ(RpLightGetColor(slot0)->red, 0.0f);
    EXPECT_EQ(RpLightGetColor(m_ambient)->red, 0.0f);
    // Planted by hand between two lights-off draws. If the second prop set the lights again, this
    // would read 0 instead of 1.
    RpLightSetColor(slot0, &white);
    RenderEntityAtomic(prop2, nullptr, nullptr);
    EXPECT_EQ(RpLightGetColor(slot0)->red, 1.0f) << "a run of lights-off atomics sets nothing again";

    RenderEntityAtomic(lit, nullptr, nullptr);
    EXPECT_EQ(GetEntityLightState().kind, 1);
    EXPECT_EQ(GetEntityLightState().entity, e);
    EXPECT_EQ(RpLightGetColor(m_ambient)->red, 0.25f) << "the saved colours come back";
    // A probe value: a cached draw leaves the red at 0.5, while a fresh setup writes the saved 1.0
    // over it.
    const RwRGBAReal half{0.5f, 0, 0, 1};
    RpLightSetColor(slot0, &half);
    RenderEntityAtomic(lit2, nullptr, nullptr);
    EXPECT_EQ(RpLightGetColor(slot0)->red, 0.5f) << "the same entity on the same class is cached";
    RenderEntityAtomic(other, nullptr, nullptr);
    EXPECT_EQ(RpLightGetColor(slot0)->red, 1.0f) << "another entity sets them up again";
    EndEntityPass(camera, world);
}

TEST_F(SortedEntityPassTest, AZoneWithTwoLightsColoursTwoSlotsAndBlacksTheOthers) {
    GiveAmbient(RwRGBAReal{0.1f, 0.1f, 0.1f, 1});
    for (int i = 0; i < 4; ++i) {
        // Grey at 0.5 differs from both the zone's colours and black, so a slot that was coloured,
        // blacked or restored can be told apart.
        const RwRGBAReal grey{0.5f, 0.5f, 0.5f, 1};
        RpLightSetColor(RendererLight(i), &grey);
    }
    ZoneRecord zone{};
    const float ambient[4] = {0.2f, 0.3f, 0.4f, 1};
    // The first light is red and points down along -y; the second is green and points along +x.
    const float c1[4] = {1, 0, 0, 1}, d1[4] = {0, -1, 0, 0}, c2[4] = {0, 1, 0, 1}, d2[4] = {1, 0, 0, 0};
    std::memcpy(zone.ambient, ambient, sizeof ambient);
    std::memcpy(zone.colour1, c1, sizeof c1);
    std::memcpy(zone.direction1, d1, sizeof d1);
    std::memcpy(zone.colour2, c2, sizeof c2);
    std::memcpy(zone.direction2, d2, sizeof d2);
    GameEntity* e = MakeEntity();
    e->SetState(eEntityEntityPass);
    // The zone has to be in place before the draw, since the lights are chosen when the atomic is
    // rendered.
    ZoneTrackerSetZone(EntityZoneTracker(e), &zone);
    RpAtomic* atomic = WithGeometry(MakeAtomic(nullptr, RwV3d{0, 0, 0}, 1, e), false);

    RpWorld* world = MakeWorld("w");
    ASSERT_TRUE(BeginEntityPass(camera, world, 1, 0.0f));
    ResetEntityLightState();
    RenderEntityAtomic(atomic, nullptr, nullptr);
    EXPECT_FLOAT_EQ(RpLightGetColor(m_ambient)->blue, 0.4f);
    EXPECT_FLOAT_EQ(RpLightGetColor(RendererLight(0))->red, 1.0f);
    EXPECT_FLOAT_EQ(RpLightGetColor(RendererLight(1))->green, 1.0f);
    EXPECT_FLOAT_EQ(RpLightGetColor(RendererLight(2))->red, 0.0f);
    EXPECT_FLOAT_EQ(RpLightGetColor(RendererLight(3))->green, 0.0f);
    // A light shines along its frame's at vector, so direction (0, -1, 0) shows up as at.y = -1.
    EXPECT_FLOAT_EQ(RwFrameGetLTM(RpLightGetFrame(RendererLight(0)))->at.y, -1.0f) << "the zone light's direction";
    EXPECT_FLOAT_EQ(RwFrameGetLTM(RpLightGetFrame(RendererLight(1)))->at.x, 1.0f);
    EndEntityPass(camera, world);
    EXPECT_FLOAT_EQ(RpLightGetColor(RendererLight(2))->red, 0.5f) << "the pass's end restores the colours";
    EXPECT_FLOAT_EQ(RpLightGetColor(m_ambient)->red, 0.1f);
    EXPECT_EQ(RpLightGetWorld(RendererLight(0)), nullptr) << "and takes the lights out of the world";
}

// Counts every light upload since the record was last cleared, so callers either clear it first or
// compare two counts.
int Uploads() {
    int n = 0;
    for (RwInt32 i = 0; i < RwDrawRecordGetCount(); ++i) n += RwDrawRecordGet(i)->kind == rwDRAWLIGHTUPLOAD;
    return n;
}

TEST_F(SortedEntityPassTest, EachPipelineClassGetsItsLightsItsOwnWay) {
    GiveAmbient(RwRGBAReal{0.25f, 0.5f, 0.75f, 1});
    const RwRGBAReal slotColour{0.1f, 0.2f, 0.3f, 0.4f};
    RpLightSetColor(RendererLight(0), &slotColour);
    RxPipeline* pipeline = RxPipelineCreate();
    Vu1Reset();
    RpWorld* world = MakeWorld("w");
    ASSERT_TRUE(BeginEntityPass(camera, world, 1, 0.0f));

    RpAtomic* atomic = WithGeometry(Loose(), false);
    RpAtomicSetPipeline(atomic, pipeline);
    // The word in pluginData selects the lighting class. The test rewrites it on one pipeline
    // between draws and watches the state's kind follow.
    pipeline->pluginData = 0x5000b;
    ResetEntityLightState();
    // The pass may already have put data in the packet, so the light packet is measured as growth
    // from here.
    const std::uint32_t before = Vu1PacketUsed();
    RenderEntityAtomic(atomic, nullptr, nullptr);
    EXPECT_EQ(GetEntityLightState().kind, 3);
    ASSERT_EQ(Vu1PacketUsed(), before + 10) << "the ten-quadword light packet in the open packet";
    // Reserving nothing yields the current write position; ten quadwords back is where the light
    // packet starts.
    const GsQword* packet = Vu1PacketReserve(0) - 10;
    EXPECT_EQ(packet[0].lo, 0x10000009u);
    EXPECT_EQ(packet[0].hi, 0x6c0903e301000404u);
    float f[4];
    // Each quadword is copied out as four floats in red, green, blue, alpha order, so f[2] is blue
    // and f[3] is alpha.
    std::memcpy(f, &packet[1], 16);
    EXPECT_FLOAT_EQ(f[2], 0.75f) << "the ambient colour";
    std::memcpy(f, &packet[2], 16);
    EXPECT_FLOAT_EQ(f[3], 0.4f) << "slot 0's colour";
    Vu1Reset();

    pipeline->pluginData = 0x52008;
    // Clearing the record here makes the count below cover this one draw.
    RwDrawRecordClear();
    RenderEntityAtomic(atomic, nullptr, nullptr);
    EXPECT_EQ(GetEntityLightState().kind, 5);
    EXPECT_EQ(Uploads(), 1);
    EXPECT_FLOAT_EQ(RpSkyGetLightBlock()->ambient.blue, 0.75f);
    EXPECT_EQ(RpSkyGetLightBlock()->count, 4) << "the four slot lights";
    EXPECT_FLOAT_EQ(RpSkyGetLightBlock()->colour[0].alpha, 0.4f);
    // Same pipeline and same word, but a prelit geometry: the kind moves from 5 to 6 and the light
    // count drops from 4 to 0.
    RpAtomic* prop = WithGeometry(Loose(), true);
    RpAtomicSetPipeline(prop, pipeline);
    RenderEntityAtomic(prop, nullptr, nullptr);
    EXPECT_EQ(GetEntityLightState().kind, 6);
    EXPECT_EQ(RpSkyGetLightBlock()->count, 0) << "lights off uploads no lights";
    EXPECT_FLOAT_EQ(RpSkyGetLightBlock()->ambient.blue, 0.0f);

    pipeline->pluginData = 0x123;
    // Taken before the draw, because the default class must leave the number of uploads unchanged.
    const int uploads = Uploads();
    RenderEntityAtomic(atomic, nullptr, nullptr);
    EXPECT_EQ(GetEntityLightState().kind, 1) << "any other word is the default class";
    EXPECT_EQ(Uploads(), uploads);
    EndEntityPass(camera, world);
    // The atomics live on until TearDown, so they let go of the pipeline before it is destroyed.
    RpAtomicSetPipeline(atomic, nullptr);
    RpAtomicSetPipeline(prop, nullptr);
    RxPipelineDestroy(pipeline);
}


TEST_F(SortedEntityPassTest, WithCollectionOffAPassDrawsNoEntities) {
    RpWorld* world = MakeWorld("w");
    MakeAtomic(world, RwV3d{0, -50, 200}, 10, MakeEntity());
    // The atomic is in the world with an owner, so this switch is what leaves the drawn list
    // empty.
    GetRenderSettings().collectEntities = 0;
    RenderSortedEntities(camera, world, 0);
    EXPECT_TRUE(drawn.empty());
}

TEST_F(SortedEntityPassTest, AClumpDrawsItsRenderFlaggedAtomicsThroughTheirPipelines) {
    CreateEntityPipeline();
    RxPipeline* entityPipe = GetEntityPipeline();
    ASSERT_NE(entityPipe, nullptr);
    // The counter keeps growing across draws, so the checks compare against its value at this
    // point.
    const RwInt32 runs = entityPipe->executions;
    RpClump* clump = RpClumpCreate();
    RpAtomic* onEntityPipe = WithGeometry(Loose(), false);
    RpAtomic* hidden = WithGeometry(Loose(), false);
    RpAtomic* plain = WithGeometry(Loose(), false);
    RpAtomicSetPipeline(onEntityPipe, entityPipe);
    RpAtomicSetPipeline(hidden, entityPipe);
    // With its render flag cleared, this atomic must not add to the count even though it uses the
    // entity pipeline.
    RpAtomicSetFlags(hidden, 0);
    for (RpAtomic* a : {onEntityPipe, hidden, plain}) RpClumpAddAtomic(clump, a);
    RenderClumpAtomics(clump, 0);
    EXPECT_TRUE(EntityBonesDirty()) << "keepBones 0 makes the skins upload again";
    EXPECT_EQ(entityPipe->executions, runs + 1) << "only the render-flagged atomic on the entity pipeline";
    RenderClumpAtomics(clump, 1);
    // One more run for the same single atomic: keeping the bones does not change which atomics are
    // drawn.
    EXPECT_EQ(entityPipe->executions, runs + 2);
    for (RpAtomic* a : {onEntityPipe, hidden, plain}) {
        RpAtomicSetPipeline(a, nullptr);
        // Destroying a clump also destroys the atomics in it, and these belong to the fixture, so
        // they are taken out first. Their pipeline is cleared too, as the entity pipeline goes
        // away below.
        RpClumpRemoveAtomic(clump, a);
    }
    RpClumpDestroy(clump);
    DestroyEntityPipeline();
}

}  // namespace
