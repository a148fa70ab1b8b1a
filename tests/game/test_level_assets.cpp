/*
 * Builds level content in memory and passes it through the game's own readers. Content kept in the
 * asset database goes in by two steps, in this order: request the id with its type, then deliver
 * the serialized records. A character is put together from the bottom up, its models first and
 * then a definition that refers to them by id. Animation banks, path graphs and worlds do not pass
 * through the database but through stream readers of their own.
 */
#include "test_level_assets.h"

#include "ai/paths/path_graph.h"
#include "bankwriter/model_writer.h"
#include "core/name_hash.h"
#include "god/god_database.h"
#include "god/god_memory_stream.h"
#include "god/god_record_header.h"
#include "godwriter/god_records.h"
#include "pathgraph/path_graph_writer.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_stream.h"
#include "rwwriter/world_shapes.h"
#include "rwwriter/world_writer.h"
#include "scriptasm/script_assembler.h"
#include "support/rw_engine_fixture.h"
#include "world/animation/anim_banks.h"
#include "world/animation/anim_object.h"
#include "world/banks/god_character_def.h"
#include "world/banks/god_clump.h"

#include <gtest/gtest.h>

std::vector<std::uint8_t> AssembleTestScript(const char* source) {
    scriptasm::Output out;
    std::string error;
    EXPECT_TRUE(scriptasm::Assemble(source, out, error)) << error;
    return out.bytes;
}

// Reads header after header until none is left or a record is refused. It reports neither outcome,
// so a caller that needs to know looks the asset up afterwards, as LoadTestBoxModel does.
void DeliverTestRecords(const GodRecordTree& tree) {
    std::vector<std::uint8_t> bytes;
    GodWriteRecord(tree, bytes);
    GodMemoryStream stream(bytes.data(), bytes.size());
    GodRecordHeader header;
    while (GodReadRecordHeader(stream, &header))
        if (!GodAssetReadRecords(stream, header)) break;
}

GodID LoadTestScriptClass(const char* key, const char* source) {
    const GodID id = GodKey(key);
    GodAssetRequest(id, 10, nullptr, nullptr, nullptr);
    DeliverTestRecords(GodRecordTree(id, AssembleTestScript(source)));
    return id;
}

GodID LoadTestBoxModel(const std::string& key, float half, const char* texture) {
    // The id is worked out from the description, so the request, the records and the lookup all
    // have to use this same one.
    const bankwriter::ModelDesc model = bankwriter::BoxModel(key, half, texture);
    GodAssetRequest(bankwriter::ModelId(model), GodClump::kType, nullptr, nullptr, nullptr);
    DeliverTestRecords(bankwriter::ModelRecords(model));
    EXPECT_NE(GodAsClump(GodAssetFind(bankwriter::ModelId(model))), nullptr) << key;
    return bankwriter::ModelId(model);
}

GodID LoadTestCharacter(const std::string& key, std::uint32_t kind, const char* hatKey) {
    const GodID body = LoadTestBoxModel(key + "+Body", 40.0f, "cloth");
    const GodID head = LoadTestBoxModel(key + "+Head", 10.0f, "cloth");
    const GodID hat = hatKey ? LoadTestBoxModel(hatKey, 12.0f, "cloth") : GodID{};
    const GodID id = GodKey(key);
    GodAssetRequest(id, GodCharacterDef::kType, nullptr, nullptr, nullptr);
    // Entry 1 leads to the body, 2 to the head, 3 to the hat and 7 to the side value; the list
    // need not follow the order of the numbers.
    std::vector<GodBodies::Ref> refs = {{2, GodKey(key + "+Ref1")}, {1, GodKey(key + "+Ref0")}, {7, GodKey(key + "+Kind")}};
    if (hatKey) refs.push_back({3, GodKey(key + "+Ref2")});
    GodRecordTree tree(id, GodBodies::Refs(refs));
    // The definition does not name a model directly: its entry names this nested record, whose
    // single entry 1 holds the model's id.
    tree.Nest(GodRecordTree(GodKey(key + "+Ref0"), GodBodies::Refs({{1, body}})));
    tree.Nest(GodRecordTree(GodKey(key + "+Ref1"), GodBodies::Refs({{1, head}})));
    if (hatKey) tree.Nest(GodRecordTree(GodKey(key + "+Ref2"), GodBodies::Refs({{1, hat}})));
    tree.Nest(GodRecords::Value(GodKey(key + "+Kind"), kind));
    DeliverTestRecords(tree);
    return id;
}

GodID LoadTestSkeletonCharacter(const std::string& key, std::uint32_t kind) {
    bankwriter::ModelDesc body = bankwriter::BoxModel(key + "+Body", 40.0f, "cloth");
    rwwriter::FrameDesc root;
    root.parent = 0;
    root.nodeId = kAnimRootMotionNodeId;
    root.hierarchy = {{kAnimRootMotionNodeId, 1}};
    // The frame has to be added before the records are written below, which is why the body cannot
    // come from LoadTestBoxModel.
    body.geometry.frames.push_back(root);
    GodAssetRequest(bankwriter::ModelId(body), GodClump::kType, nullptr, nullptr, nullptr);
    DeliverTestRecords(bankwriter::ModelRecords(body));
    const GodID head = LoadTestBoxModel(key + "+Head", 10.0f, "cloth");
    const GodID id = GodKey(key);
    GodAssetRequest(id, GodCharacterDef::kType, nullptr, nullptr, nullptr);
    GodRecordTree tree(id, GodBodies::Refs({{2, GodKey(key + "+Ref1")}, {1, GodKey(key + "+Ref0")}, {7, GodKey(key + "+Kind")}}));
    tree.Nest(GodRecordTree(GodKey(key + "+Ref0"), GodBodies::Refs({{1, bankwriter::ModelId(body)}})));
    tree.Nest(GodRecordTree(GodKey(key + "+Ref1"), GodBodies::Refs({{1, head}})));
    tree.Nest(GodRecords::Value(GodKey(key + "+Kind"), kind));
    DeliverTestRecords(tree);
    return id;
}

bool LoadTestAnimBank(const animwriter::Bank& bank) {
    const std::vector<std::uint8_t> bytes = animwriter::WriteBank(bank);
    if (!AnimBanksSetup(1, 16384, nullptr)) return false;
    GodMemoryStream in(bytes.data(), bytes.size());
    if (!AnimBankParseIntoSlot(&in, AnimBankRequest{0, GodID{0x5741, 1}, "test"})) return false;
    // Marked active only once the parse has succeeded; a bank that fails to read returns before
    // this.
    AnimBankSlotAt(0)->flags = kAnimBankSlotActive;
    return true;
}

std::uint32_t TestClipKey(const char* name) {
    const AnimClip* clip = nullptr;
    const std::uint32_t key = Fnv1Hash32(name);
    return FindAnimation(key, &clip, nullptr) ? key : 0;
}

GodID LoadTestPerformance(const char* key, const std::string& source) {
    const GodID id = GodKey(key);
    GodAssetRequest(id, 13, nullptr, nullptr, nullptr);
    DeliverTestRecords(GodRecordTree(id, AssembleTestScript(source.c_str())));
    return id;
}

bool LoadTestPathGraph(const std::string& text) {
    pathgraph::GraphDesc graph;
    std::string error;
    if (!pathgraph::ParseGraph(text, graph, error)) return false;
    std::vector<std::uint8_t> bytes = pathgraph::WriteBlock(graph);
    // The stream reads straight from the vector's storage, so the vector must stay alive and
    // unchanged until the stream is closed.
    RwMemory memory{bytes.data(), static_cast<RwUInt32>(bytes.size())};
    RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    if (!stream) return false;
    // The result is kept so that the stream is closed whether or not the graph loads.
    const bool loaded = PathGraph::Load(stream);
    RwStreamClose(stream, nullptr);
    return loaded;
}

RpWorld* MakeTestBoxWorld(const RwV3d& min, const RwV3d& max) {
    rwwriter::WorldDesc desc = rwwriter::SurfaceWorld({0});
    rwwriter::AddBox(desc, min, max);
    // The upper corner comes first, then the lower. The bounds reach 5000 past the box on each
    // side: a box from 0 to 100 in x gives 5100 and -5000.
    desc.box = RwBBox{{max.x + 5000, max.y + 5000, max.z + 5000}, {min.x - 5000, min.y - 5000, min.z - 5000}};
    return ReadChunk(rwwriter::WriteWorld(desc), rwID_WORLD,
                     [](RwStream* s, RwUInt32 length) { return RpWorldStreamRead(s, nullptr, length); });
}
