/*
 * Puts a level object test on top of live model records, spline paths and a log of posted
 * messages. Record trees are turned into bytes and read back through the database reader, whether
 * they come from LoadBox, Path or Deliver. SetUp swaps the entities' postMessage service for one
 * that appends to g_posted, and Posted empties that log. TearDown puts the frame time back and
 * destroys the curves that Path made.
 */
#include "moving_scenery_fixture.h"

#include "bankwriter/model_writer.h"
#include "framework/anim_textures.h"
#include "framework/game_clock.h"
#include "framework/tex_dict_list.h"
#include "god/god_database.h"
#include "god/god_memory_stream.h"
#include "god/god_record_header.h"
#include "godwriter/god_records.h"
#include "godwriter/god_writer.h"
#include "levelobjects/scenery/shrimps.h"
#include "platform/rw/rp_spline.h"
#include "platform/rw/rp_uv_anim.h"
#include "platform/rw/rt_dict.h"
#include "platform/rw/rw_tex_dictionary.h"
#include "world/banks/god_clump.h"
#include "world/banks/model_ext_plugin.h"
#include "world/banks/model_records.h"
#include "world/entity/entity_services.h"

namespace {

std::vector<std::string> g_posted;

void ReadTree(const GodRecordTree& tree) {
    std::vector<std::uint8_t> bytes;
    GodWriteRecord(tree, bytes);
    GodMemoryStream stream(bytes.data(), bytes.size());
    GodRecordHeader header;
    // Records are read until no header is left or one record fails, so whatever follows a failed
    // record is not read.
    while (GodReadRecordHeader(stream, &header))
        if (!GodAssetReadRecords(stream, header)) break;
}

}  // namespace

void MovingSceneryTest::AttachPlugins() {
    LevelObjectTest::AttachPlugins();
    ASSERT_TRUE(ModelExtPluginAttach());
    ASSERT_TRUE(RpUVAnimPluginAttach());
}

void MovingSceneryTest::SetUp() {
    LevelObjectTest::SetUp();
    // The model records' makers come before the pools are made.
    GodAssetPoolsShutdown();
    ModelRegisterGodRecords();
    GodAssetPoolsInit();
    TexDictListInit();
    AnimTexturesInit();
    m_savedFrameTime = FrameTime;
    FrameTime = 1.0f;
    g_posted.clear();
    // The current services are copied and one member is replaced, so the others stay as the base
    // fixture left them.
    EntityServices s = GetEntityServices();
    s.postMessage = [](const char* name, AIObject*, const std::uint32_t* args, int count) {
        std::string line = name;
        // The first argument is read as signed, so 0xFFFFFFFF is logged as "name(-1)"; without
        // arguments the bare name is kept.
        if (count > 0 && args) line += "(" + std::to_string(static_cast<std::int32_t>(args[0])) + ")";
        g_posted.push_back(line);
    };
    SetEntityServices(s);
    Shrimps::LevelStart();
    box = LoadBox("Test+Moving+Box");
}

void MovingSceneryTest::TearDown() {
    Shrimps::LevelStop();
    FrameTime = m_savedFrameTime;
    g_posted.clear();
    LevelObjectTest::TearDown();
    // The paths were handed these pointers by UseSpline, so the curves are destroyed only after
    // the base teardown has run.
    for (RpSpline* spline : m_splines) RpSplineDestroy(spline);
    m_splines.clear();
    AnimTexturesShutdown();
    TexDictListShutdown();
    RwTexDictionarySetCurrent(nullptr);
    RtDictSchemaSetCurrentDict(RpUVAnimGetDictSchema(), nullptr);
}

GodID MovingSceneryTest::LoadBox(const std::string& key) {
    bankwriter::ModelDesc model;
    model.key = key;
    model.geometry.geometries.push_back(rwwriter::BoxGeometry(10.0f));
    model.geometry.atomics.push_back(rwwriter::AtomicDesc{0, 0, 0x04});
    const GodID id = bankwriter::ModelId(model);
    // The model is asked for before its records arrive, so the records answer a pending request.
    GodAssetRequest(id, GodClump::kType, nullptr, nullptr, nullptr);
    ReadTree(bankwriter::ModelRecords(model));
    return id;
}

SplinePath* MovingSceneryTest::Path(std::uint32_t n, std::uint32_t endMode, float length) {
    const GodID name = PathName(n);
    // The instance id follows n, so two paths in one test need different values of n.
    auto* path = CreateAs<SplinePath>(
        LevelObjectWriter("SplinePath", Id(200 + n)).OwnId(0, {name.first, name.second}).OwnU32(1, endMode));
    if (!path) return nullptr;
    ReadTree(GodRecords::Ref(name, {0x61, n}));
    const RwV3d points[2] = {{0.0f, 0.0f, 0.0f}, {length, 0.0f, 0.0f}};
    RpSpline* spline = RpSplineCreate(2, rpSPLINETYPEOPENLOOPBSPLINE, points);
    m_splines.push_back(spline);
    path->UseSpline(spline);
    return path;
}

std::vector<std::string> MovingSceneryTest::Posted() {
    std::vector<std::string> out;
    // The swap hands over the lines and leaves the log empty for the next call.
    out.swap(g_posted);
    return out;
}

void MovingSceneryTest::Deliver(const GodRecordTree& tree) { ReadTree(tree); }
