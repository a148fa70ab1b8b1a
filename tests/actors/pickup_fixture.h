/*
 * Gives pickup tests a player, open asset pools and one loaded box model, and puts the global
 * pickup tables back afterwards. Set-up copies the type table and difficulty before a test can
 * change them, then loads the box; a test points a type at it with UseBox and creates pickups with
 * SpawnAt. Models take the same path as level data: a record tree is written to bytes and read
 * back by the asset readers. Tear-down destroys the entities before it closes the pools their
 * models came from.
 */
#pragma once
// The pickup suites' fixture: the player fixture with the game object
// database and a loaded box model that every pickup type of the test's
// choice shows; the pickup type table and the difficulty come back as they
// were.

#include "player_fixture.h"

#include "actors/pickups/pickup_entity.h"
#include "bankwriter/model_writer.h"
#include "core/profile_block.h"
#include "framework/anim_textures.h"
#include "framework/tex_dict_list.h"
#include "god/god_database.h"
#include "god/god_memory_stream.h"
#include "god/god_record_header.h"
#include "godwriter/god_records.h"
#include "godwriter/god_writer.h"
#include "levelobjects/mission/help_message_queue.h"
#include "levelobjects/spawning/pickup_types.h"
#include "levelobjects/level/shell_gameplay_tables.h"
#include "platform/rw/rp_uv_anim.h"
#include "platform/rw/rt_dict.h"
#include "platform/rw/rw_tex_dictionary.h"
#include "world/banks/god_clump.h"
#include "world/banks/model_ext_plugin.h"
#include "world/banks/model_records.h"
#include "world/entity/entity_list.h"

#include <vector>

class PickupTest : public PlayerTest {
protected:
    void AttachPlugins() override {
        PlayerTest::AttachPlugins();
        ASSERT_TRUE(ModelExtPluginAttach());
        ASSERT_TRUE(RpUVAnimPluginAttach());
    }
    void SetUp() override {
        PlayerTest::SetUp();
        ModelRegisterGodRecords();
        GodAssetPoolsInit();
        TexDictListInit();
        AnimTexturesInit();
        // Types are copied by value, so tests may edit the live entries freely; TearDown writes
        // the whole table back.
        for (int i = 0; i < kPickupTypeCount; ++i) m_savedTypes[i] = *GetPickupType(i);
        m_savedDifficulty = GameDifficulty();
        // The difficulty is set before the scales are reset, here and in TearDown, so the reset
        // runs with the new value in place.
        SetGameDifficulty(0);
        ResetDifficultyScales();
        HelpMessageQueue::LevelStart();
        box = LoadBox("Test+Pickup+Box", 10.0f);
    }
    void TearDown() override {
        if (player) GameEntity::DestroyNow(player);
        player = nullptr;
        GameEntity::ProcessDeferredDeletes(1);
        for (GameEntity* e = GetEntityList(eListPickups).head; e;) {
            // The next link is read first because e must not be touched once DestroyNow has run.
            GameEntity* next = e->m_next;
            GameEntity::DestroyNow(e);
            e = next;
        }
        for (int i = 0; i < kPickupTypeCount; ++i) *GetPickupType(i) = m_savedTypes[i];
        SetGameDifficulty(m_savedDifficulty);
        ResetDifficultyScales();
        HelpMessageQueue::LevelStop();
        GodAssetPoolsShutdown();
        AnimTexturesShutdown();
        TexDictListShutdown();
        RwTexDictionarySetCurrent(nullptr);
        RtDictSchemaSetCurrentDict(RpUVAnimGetDictSchema(), nullptr);
        PlayerTest::TearDown();
    }
    // Reading stops at the end of the bytes or at the first record the asset readers refuse. A
    // refusal raises no test failure here, so a test that depends on the asset should check it,
    // for instance through ClumpOf.
    static void Read(const GodRecordTree& tree) {
        std::vector<std::uint8_t> bytes;
        GodWriteRecord(tree, bytes);
        GodMemoryStream stream(bytes.data(), bytes.size());
        GodRecordHeader header;
        while (GodReadRecordHeader(stream, &header))
            if (!GodAssetReadRecords(stream, header)) break;
    }
    static GodID LoadModel(const bankwriter::ModelDesc& model) {
        const GodID id = bankwriter::ModelId(model);
        // The asset is requested under the id derived from the model description, before the
        // records carrying it are read.
        GodAssetRequest(id, GodClump::kType, nullptr, nullptr, nullptr);
        Read(bankwriter::ModelRecords(model));
        return id;
    }
    static GodID LoadBox(const char* key, float half) {
        bankwriter::ModelDesc model;
        model.key = key;
        model.geometry.geometries.push_back(rwwriter::BoxGeometry(half));
        model.geometry.atomics.push_back(rwwriter::AtomicDesc{0, 0, 0x04});
        return LoadModel(model);
    }
    // Gives the clump held by the asset itself, not a pickup's clone, or null if the id finds no
    // clump asset.
    static RpClump* ClumpOf(GodID id) {
        GodClump* c = GodAsClump(GodAssetFind(id));
        return c ? c->GetClump() : nullptr;
    }
    // The type shows the box.
    void UseBox(int type) { GetPickupType(type)->model = box; }
    static RwMatrix At(float x, float y, float z) {
        RwMatrix m;
        RwMatrixSetIdentity(&m);
        m.pos = RwV3d{x, y, z};
        return m;
    }
    PickupEntity* SpawnAt(int type, int amount, float x, float y, float z, float raise = PickupEntity::kStayPut) {
        return PickupEntity::Spawn(type, amount, At(x, y, z), 0, nullptr, raise);
    }
    // Pickups already marked for destruction can still be linked in the list, so they are left out
    // of the count.
    static int LivePickups() {
        int n = 0;
        for (GameEntity* e = GetEntityList(eListPickups).head; e; e = e->m_next)
            if (!e->HasState(eEntityDestroyPending)) ++n;
        return n;
    }

    GodID box;
    PickupType m_savedTypes[kPickupTypeCount];
    int m_savedDifficulty = -1;
};
