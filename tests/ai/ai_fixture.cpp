/*
 * Loads path graphs from text and runs the common start and stop of the AI tests. Graph text is
 * parsed, written as a block and read back through a memory stream, so tests go through the stream
 * loader. Each entity gets its position from a frame it creates, while the fixture owns the
 * entities and a single wall world. Teardown undoes this in order: controllers and handles first,
 * then the entities, the path graph, the world and finally the engine.
 */
#include "ai_fixture.h"

#include "ai/paths/astar_requests.h"
#include "framework/atomic_flag_plugin.h"
#include "framework/game_clock.h"
#include "framework/rw_object_plugins.h"
#include "framework/level_sections.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_stream.h"
#include "rwwriter/world_shapes.h"
#include "rwwriter/world_writer.h"
#include "world/entity/entity_handle.h"

bool LoadGraphBytes(const std::vector<std::uint8_t>& bytes) {
    // RwMemory takes a writable pointer, so the stream reads a copy. The copy outlives the stream,
    // which is closed before the return.
    std::vector<std::uint8_t> copy = bytes;
    RwMemory memory{copy.data(), static_cast<RwUInt32>(copy.size())};
    RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    if (!stream) return false;
    const bool loaded = PathGraph::Load(stream);
    RwStreamClose(stream, nullptr);
    return loaded;
}

pathgraph::GraphDesc ParsedGraph(const std::string& text) {
    pathgraph::GraphDesc graph;
    std::string error;
    EXPECT_TRUE(pathgraph::ParseGraph(text, graph, error)) << error;
    return graph;
}

bool LoadGraph(const std::string& text, pathgraph::Break b) {
    return LoadGraphBytes(pathgraph::WriteBlock(ParsedGraph(text), b));
}

AIEntity::AIEntity(const RwV3d& position, int side, std::uint32_t kind) {
    // Only the low three bits of side reach the kind word: kind 0x20 with side 1 gives 0x21.
    SetKindWord(kind | static_cast<std::uint32_t>(side & 7));
    RwFrame* frame = RwFrameCreate();
    RwFrameTranslate(frame, &position, rwCOMBINEREPLACE);
    m_rootFrameRef.Set(frame);
}

AIEntity::~AIEntity() { m_rootFrameRef.Release(); }

void AIEntity::MoveTo(const RwV3d& position) {
    RwFrameTranslate(GetRootFrame(), &position, rwCOMBINEREPLACE);
}

void AITest::AttachPlugins() {
    ASSERT_TRUE(RegisterAtomicSpareWordPlugin());
    ASSERT_TRUE(RegisterAtomicFlagPlugin());
    ASSERT_TRUE(AtomicLinkPluginAttach());
    ASSERT_TRUE(ClumpLinkPluginAttach());
    ASSERT_TRUE(WorldLinkPluginAttach());
    ASSERT_TRUE(LightLinkPluginAttach());
    ASSERT_TRUE(FrameLinkPluginAttach());
    ASSERT_TRUE(MaterialSurfacePluginAttach());
}

void AITest::SetUp() {
    RwEngineTest::SetUp();
    EntityHandleTableClear();
    GameTime = 0.0f;
    FrameTime = 1.0f;
    PathGraph::Start();
    AIData::Start();
}

void AITest::TearDown() {
    for (auto& e : m_entities) {
        // An entity made with attach false has no owner here, nor does one that a derived teardown
        // has already detached.
        if (e->ai.GetOwner()) e->ai.Detach();
        EntityHandleTableSlotFree(e->GetHandle());
    }
    m_entities.clear();
    PathGraph::Shutdown();
    if (m_world) {
        // The slot must drop its pointer before the world is destroyed, or it would keep pointing
        // at freed memory.
        SectionSlot& slot = GetSectionSlot(0);
        slot.collision = nullptr;
        slot.loaded = 0;
        RpWorldDestroy(m_world);
        m_world = nullptr;
    }
    RwEngineTest::TearDown();
}

AIEntity* AITest::NewEntity(const RwV3d& position, int side, bool attach) {
    // The vector owns the entity through a unique_ptr, so the returned pointer stays valid when
    // later calls make the vector grow.
    m_entities.push_back(std::make_unique<AIEntity>(position, side));
    AIEntity* e = m_entities.back().get();
    EntityHandleAllocate(e);
    if (attach) e->ai.Attach(e);
    return e;
}

void AITest::AddWall(const RwV3d& min, const RwV3d& max) {
    rwwriter::WorldDesc desc = rwwriter::SurfaceWorld({0});
    rwwriter::AddBox(desc, min, max);
    // RwBBox holds the upper corner first. The margin of 5000 on each side leaves room round the
    // wall for the entities.
    desc.box = RwBBox{{max.x + 5000, max.y + 5000, max.z + 5000}, {min.x - 5000, min.y - 5000, min.z - 5000}};
    m_world = ReadChunk(rwwriter::WriteWorld(desc), rwID_WORLD,
                        [](RwStream* s, RwUInt32 length) { return RpWorldStreamRead(s, nullptr, length); });
    ASSERT_NE(m_world, nullptr);
    SectionSlot& slot = GetSectionSlot(0);
    slot.collision = m_world;
    slot.loaded = 1;
}
