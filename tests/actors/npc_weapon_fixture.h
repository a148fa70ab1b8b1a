/*
 * Extends the projectile fixture so that NPC weapon tests start from known global tables. Set-up
 * registers the model record readers and opens the asset pools before it initialises the weapon
 * definitions, the throw parameters and the difficulty scales; tear-down resets those tables and
 * then closes the pools. A test that needs a weapon asset calls LoadWeaponData, which writes a
 * record tree to bytes and reads it back through the asset readers.
 */
#pragma once
// The NPC weapon suites' fixture: the projectile fixture with the model
// plug-ins, the database and the weapon definitions made fresh, and the
// weapon data asset that equipping reads.

#include "actors/defs/npc_weapon_defs.h"
#include "actors/projectile_fixture.h"
#include "actors/soldiers/npc_weapon.h"
#include "bankwriter/model_writer.h"
#include "framework/anim_textures.h"
#include "framework/tex_dict_list.h"
#include "god/god_database.h"
#include "god/god_memory_stream.h"
#include "god/god_record_header.h"
#include "godwriter/god_records.h"
#include "levelobjects/level/shell_gameplay_tables.h"
#include "platform/rw/rp_random.h"
#include "platform/rw/rp_uv_anim.h"
#include "platform/rw/rt_dict.h"
#include "platform/rw/rw_tex_dictionary.h"
#include "world/banks/model_ext_plugin.h"
#include "world/banks/model_records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

class NPCWeaponFixture : public ProjectileTest {
protected:
    // RenderWare plug-ins extend the objects they attach to, so they must be attached before any
    // such object is created.
    void AttachPlugins() override {
        ProjectileTest::AttachPlugins();
        ASSERT_TRUE(ModelExtPluginAttach());
        ASSERT_TRUE(RpUVAnimPluginAttach());
    }
    void SetUp() override {
        ProjectileTest::SetUp();
        ModelRegisterGodRecords();
        PendingLoadSteps = 0;
        GodAssetPoolsInit();
        TexDictListInit();
        AnimTexturesInit();
        NPCWeaponDefsInit();
        GetNPCThrowParams() = NPCThrowParams{};
        ResetDifficultyScales();
        // A fixed seed gives each test the same sequence of random numbers.
        RpRandomSeed(11);
    }
    void TearDown() override {
        // The definitions are global, so each slot is overwritten with a default value before the
        // init runs again; a field changed by one test cannot reach the next.
        for (int i = 0; i < kNPCWeaponDefs; ++i) *GetNPCWeaponDef(i) = NPCWeaponDef{};
        NPCWeaponDefsInit();
        GetNPCThrowParams() = NPCThrowParams{};
        ResetDifficultyScales();
        GodAssetPoolsShutdown();
        AnimTexturesShutdown();
        TexDictListShutdown();
        RwTexDictionarySetCurrent(nullptr);
        RtDictSchemaSetCurrentDict(RpUVAnimGetDictSchema(), nullptr);
        ProjectileTest::TearDown();
    }

    // The weapon data asset (type 26) naming a box model, as level data brings it.
    static void LoadWeaponData(GodID id) {
        bankwriter::ModelDesc model;
        model.key = "Test+Rifle+Model";
        model.geometry.geometries.push_back(rwwriter::BoxGeometry(5.0f));
        model.geometry.atomics.push_back(rwwriter::AtomicDesc{0, 0, 0x05});
        GodAssetRequest(id, 26, nullptr, nullptr, nullptr);
        GodRecordTree data(id, GodBodies::Refs({{1, bankwriter::ModelId(model)}}));
        // The model's records are nested in the data record, so the model named by the reference
        // travels in the same stream.
        data.nested.push_back(bankwriter::ModelRecords(model));
        std::vector<std::uint8_t> bytes;
        GodWriteRecord(data, bytes);
        GodMemoryStream stream(bytes.data(), bytes.size());
        GodRecordHeader header;
        while (GodReadRecordHeader(stream, &header))
            if (!GodAssetReadRecords(stream, header)) break;
    }
};
