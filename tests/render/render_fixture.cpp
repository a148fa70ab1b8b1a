/*
 * Builds and dismantles the scene that render tests run in, and turns the draw record into a list
 * of pass names. Worlds are written to bytes and read back through a stream, then labelled in a
 * map keyed by world pointer; Passes uses that map to name sector and atomic records. Atomics
 * report themselves through a render callback that feeds both the drawn list and the record.
 * Labels, markers and the drawn list outlive a single test, so SetUp empties them, while TearDown
 * releases atomics, worlds, entities and the camera in that order.
 */
#include "render/render_fixture.h"

#include "framework/camera_setup.h"
#include "framework/level_camera.h"
#include "framework/level_sections.h"
#include "framework/render_events.h"
#include "framework/rw_object_plugins.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rp_world_sector.h"
#include "platform/rw/rw_draw_record.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_render_state.h"
#include "render/fade.h"
#include "render/frame_renderer.h"
#include "render/host_view.h"
#include "render/renderer_hooks.h"
#include "rwwriter/world_shapes.h"
#include "rwwriter/world_writer.h"
#include "world/entity/entity_handle.h"
#include "world/entity/rw_object_owners.h"

#include <map>
#include <new>

namespace {

std::map<const RpWorld*, std::string> g_labels;
// A marker's index here is what its draw record carries, so entries must keep their positions
// while the record is in use.
std::vector<std::string> g_markers;

RpAtomic* RecordAtomic(RpAtomic* atomic) {
    RenderTest::drawn.push_back(atomic);
    RwDrawRecordAdd(RwDrawRecord{rwDRAWATOMIC, 0, 0, nullptr, atomic});
    return atomic;
}

std::vector<std::uint8_t> FloorWorld(int sectors) {
    rwwriter::WorldDesc desc;
    // Quads side by side along x, one sector each.
    for (int i = 0; i < sectors; ++i) {
        // The product with 400.0f comes first, which keeps the division in floats. Two sectors
        // give quads from -200 to 0 and from 0 to 200, meeting at x = 0.
        const float x0 = -200.0f + 400.0f * i / sectors;
        const float x1 = -200.0f + 400.0f * (i + 1) / sectors;
        rwwriter::AddFloor(desc, x0, 100.0f, x1, 400.0f, -50.0f);
    }
    desc.materials.push_back(rwwriter::MaterialDesc{});
    // A quad is two triangles, so this limit keeps two quads from sharing a sector.
    desc.maxTrianglesPerSector = 2;
    desc.collision = false;
    return rwwriter::WriteWorld(desc);
}

}  // namespace

std::vector<RpAtomic*> RenderTest::drawn;

void RenderTest::AttachPlugins() {
    ASSERT_TRUE(AtomicLinkPluginAttach());
    ASSERT_TRUE(ClumpLinkPluginAttach());
    ASSERT_TRUE(WorldLinkPluginAttach());
    ASSERT_TRUE(LightLinkPluginAttach());
    ASSERT_TRUE(FrameLinkPluginAttach());
    ASSERT_TRUE(MaterialSurfacePluginAttach());
}

void RenderTest::SetUp() {
    RwEngineTest::SetUp();
    EntityHandleTableClear();
    drawn.clear();
    g_labels.clear();
    g_markers.clear();
    camera = CameraCreate(512, 448, 32);
    ASSERT_NE(camera, nullptr);
    // Must come before SectionsInit, which picks up the main camera.
    SetMainCamera(camera);
    SectionsInit();
    ASSERT_EQ(GetLevelCamera(), camera) << "the sections take the main camera";
    SetRendererHooks(RendererHooks{});
    SetHostView(nullptr);
    RendererInit();
    ResetFades();
    RwRenderStateReset();
    RwDrawRecordEnable(true);
    RwDrawRecordClear();
}

void RenderTest::TearDown() {
    RwDrawRecordEnable(false);
    RwDrawRecordClear();
    SetRendererHooks(RendererHooks{});
    ResetFades();
    for (RpAtomic* a : m_atomics) {
        if (RpWorld* w = RpAtomicGetWorld(a)) RpWorldRemoveAtomic(w, a);
        // The frame is fetched before it is detached, since the atomic can no longer name it
        // afterwards.
        RwFrame* f = RpAtomicGetFrame(a);
        RpAtomicSetFrame(a, nullptr);
        if (f) RwFrameDestroy(f);
        RpAtomicDestroy(a);
    }
    // The worlds are destroyed through m_worlds below, so the slots drop their pointers before the
    // sections shut down.
    for (int i = 0; i < kSectionSlots; ++i) {
        SectionSlot& s = GetSectionSlot(i);
        s.loaded = 0;
        s.opaque = s.alpha = s.extra = nullptr;
    }
    GetLevelSlot().loaded = 0;
    SectionsShutdown();
    for (RpWorld* w : m_worlds) RpWorldDestroy(w);
    for (GameEntity* e : m_entities) {
        // Read while the entity still exists; its table slot is freed only after the object is
        // gone.
        const EntityHandle h = e->GetHandle();
        e->~GameEntity();
        ::operator delete(static_cast<void*>(e), std::align_val_t{16});
        EntityHandleTableSlotFree(h);
    }
    SetMainCamera(nullptr);
    CameraDestroy(camera);
    RwEngineTest::TearDown();
}

RpWorld* RenderTest::MakeWorld(const std::string& label, int sectors) {
    RpWorld* world = ReadChunk(FloorWorld(sectors), rwID_WORLD,
                               [](RwStream* s, RwUInt32 length) { return RpWorldStreamRead(s, nullptr, length); });
    // EXPECT rather than ASSERT, because ASSERT can only be used in functions returning void.
    // Callers get null on failure.
    EXPECT_NE(world, nullptr);
    if (!world) return nullptr;
    m_worlds.push_back(world);
    g_labels[world] = label;
    return world;
}

RpAtomic* RenderTest::MakeAtomic(RpWorld* world, const RwV3d& position, float radius, GameEntity* owner) {
    RpAtomic* atomic = RpAtomicCreate();
    RwFrame* frame = RwFrameCreate();
    RwFrameTranslate(frame, &position, rwCOMBINEREPLACE);
    RpAtomicSetFrame(atomic, frame);
    const RwSphere sphere{{0, 0, 0}, radius};
    RpAtomicSetBoundingSphere(atomic, &sphere);
    RpAtomicSetFlags(atomic, rpATOMICRENDER);
    RpAtomicSetRenderCallBack(atomic, RecordAtomic);
    if (owner) AtomicSetOwner(atomic, owner);
    // The frame and sphere are set by now, as they decide which sectors the atomic is tied to.
    if (world) RpWorldAddAtomic(world, atomic);
    m_atomics.push_back(atomic);
    return atomic;
}

void RenderTest::Label(RpWorld* world, const std::string& label) { g_labels[world] = label; }

GameEntity* RenderTest::MakeEntity() {
    // Storage and object are made separately, so TearDown must call the destructor itself and
    // release the memory with the same alignment of 16.
    void* memory = ::operator new(sizeof(RenderTestEntity), std::align_val_t{16});
    auto* e = new (memory) RenderTestEntity();
    m_entities.push_back(e);
    return e;
}

void RenderTest::LoadSlot(int slot, RpWorld* opaque, RpWorld* alpha, RpWorld* extra) {
    SectionSlot& s = GetSectionSlot(slot);
    s.opaque = opaque;
    s.alpha = alpha;
    s.extra = extra;
    s.loaded = 1;
}

void RenderTest::LoadSky(int which, const std::string& label) {
    const std::vector<std::uint8_t> bytes = FloorWorld(1);
    RwStream* stream = OpenMemory(bytes);
    ASSERT_TRUE(ReadSkyWorld(stream, which));
    RwStreamClose(stream, nullptr);
    // Only the label is kept: the sky world does not join m_worlds, so TearDown's loop leaves it
    // alone.
    g_labels[GetSkyWorld(which)] = label;
}

void RenderTest::Mark(const char* name) {
    g_markers.push_back(name);
    // The first marker is stored with size 1, giving 1000 + 1 - 1 = 1000, which Passes maps back
    // to index 0.
    RwDrawRecordAdd(RwDrawRecord{rwDRAWIM2D, 1000 + static_cast<RwInt32>(g_markers.size()) - 1, 0, nullptr, nullptr});
}

std::vector<std::string> RenderTest::Passes() const {
    std::vector<std::string> out;
    for (RwInt32 i = 0; i < RwDrawRecordGetCount(); ++i) {
        const RwDrawRecord* r = RwDrawRecordGet(i);
        std::string name;
        switch (r->kind) {
            case rwDRAWWORLDSECTOR: {
                const auto* sector = static_cast<const RpWorldSector*>(r->object);
                auto it = g_labels.find(RpWorldSectorGetWorld(sector));
                name = it != g_labels.end() ? it->second : "?";
                break;
            }
            case rwDRAWATOMIC: {
                const auto* atomic = static_cast<const RpAtomic*>(r->object);
                // An atomic in no world finds no label and reads "entity ?".
                auto it = g_labels.find(RpAtomicGetWorld(atomic));
                name = "entity " + (it != g_labels.end() ? it->second : std::string("?"));
                break;
            }
            case rwDRAWIM2D:
                // Other 2D draws, such as a triangle list of six vertices, stay nameless.
                if (r->primType >= 1000)
                    name = g_markers[static_cast<std::size_t>(r->primType - 1000)];
                else if (r->primType == 5 && r->count == 4)
                    name = "fade";
                break;
            case rwDRAWCLEAR:
                if (r->primType == 3) name = "clear";
                break;
            case rwDRAWSHOWRASTER:
                name = "flip";
                break;
            default:
                break;
        }
        // Nameless records are skipped without ending a run, so "w", a nameless draw and "w" again
        // give a single "w".
        if (!name.empty() && (out.empty() || out.back() != name)) out.push_back(name);
    }
    return out;
}
