// The player weapon's view model: a copy of its weapon asset's model hung
// on the player, not drawn by the world, with the muzzle flash at its tagged
// point, the stance anchors relative to its top, and the shell case only
// from a point that exists.

#include "actors/player_fixture.h"

#include "actors/projectiles/effect_particle_ids.h"
#include "bankwriter/model_writer.h"
#include "framework/anim_textures.h"
#include "framework/tex_dict_list.h"
#include "god/god_database.h"
#include "god/god_memory_stream.h"
#include "god/god_named_object.h"
#include "godwriter/god_records.h"
#include "god/god_record_header.h"
#include "godwriter/weapon_records.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_uv_anim.h"
#include "platform/rw/rt_dict.h"
#include "platform/rw/rw_tex_dictionary.h"
#include "render/particle_systems.h"
#include "world/banks/god_weapon_def.h"
#include "world/banks/model_ext_plugin.h"
#include "world/banks/model_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kRiflePlayerViewModel = 8;

// Packs four characters with the first in the top byte, so "FIRE" becomes 0x46495245, the word the
// flash data below spells out. The reference to an array of five accepts four characters plus the
// terminator and nothing shorter or longer. Going through unsigned char keeps a character above
// 127 from spreading its sign over the higher bytes.
constexpr std::uint32_t TagPlayerViewModel(const char (&s)[5]) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(s[0])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[3]));
}

class PlayerViewModelTest : public PlayerTest {
protected:
    // RenderWare takes plugin attachments only before its engine is opened, so these belong in
    // this hook and not in SetUp.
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
    }
    void TearDown() override {
        // The player goes while the asset pools, texture dictionaries and animated textures that
        // its view model came from are still up. One test destroys the player itself and clears
        // the pointer, hence the check.
        if (player) GameEntity::DestroyNow(player);
        player = nullptr;
        GodAssetPoolsShutdown();
        AnimTexturesShutdown();
        TexDictListShutdown();
        // The current dictionaries are global state of RenderWare. Cleared here, they cannot carry
        // over into the next test.
        RwTexDictionarySetCurrent(nullptr);
        RtDictSchemaSetCurrentDict(RpUVAnimGetDictSchema(), nullptr);
        PlayerTest::TearDown();
    }
    // The weapon asset of the rifle with a box model and its attach points.
    void GiveRifleAsset(const std::vector<animwriter::AttachPointDesc>& points) {
        bankwriter::ModelDesc model;
        model.key = "Test+PlayerRifle+Model";
        model.geometry.geometries.push_back(rwwriter::BoxGeometry(3.0f));
        model.geometry.atomics.push_back(rwwriter::AtomicDesc{0, 0, 0x04});
        model.attachPoints = points;
        const GodID asset{0x7E57, 0x41F1};
        GodAssetRequest(asset, GodWeaponDef::kType, nullptr, nullptr, nullptr);
        GodRecordTree tree = GodRecords::WeaponData(asset, bankwriter::ModelId(model));
        // The weapon data names the model by id only. The model's own records have to travel in
        // the same tree for that id to lead to something.
        tree.nested.push_back(bankwriter::ModelRecords(model));
        std::vector<std::uint8_t> bytes;
        GodWriteRecord(tree, bytes);
        GodMemoryStream stream(bytes.data(), bytes.size());
        GodRecordHeader header;
        // Reads on until the stream has no further header. A record that fails ends the loop
        // without failing the test; it would show later as a missing view model.
        while (GodReadRecordHeader(stream, &header))
            if (!GodAssetReadRecords(stream, header)) break;
        PlayerWeaponDef* d = GetPlayerWeaponDef(kRiflePlayerViewModel);
        d->weaponAssetId = asset;
        d->clipSize = 8;
        d->usesAmmo = 1;
        d->hasStanceAnchors = 1;
        trigger->m_inLoadout[kRiflePlayerViewModel] = 1;
        trigger->m_startWeapon = kRiflePlayerViewModel;
        trigger->m_carried[0] = kRiflePlayerViewModel;
    }
};

TEST_F(PlayerViewModelTest, TheViewModelHangsOnThePlayerWithItsMuzzleAndAnchors) {
    GiveRifleAsset({{TagPlayerViewModel("FIRE"), 0, animwriter::Translation(0, 5, 40)},
                    {0x544F50u, 0, animwriter::Translation(0, 10, 0)},
                    {TagPlayerViewModel("ST01"), 0, animwriter::Translation(1, 12, 3)},
                    {TagPlayerViewModel("PR02"), 0, animwriter::Translation(-2, 10, 0)}});
    ASSERT_NE(MakePlayer(), nullptr);
    PlayerWeapon* rifle = player->Weapon(kRiflePlayerViewModel);
    RpClump* model = rifle->ViewModel();
    ASSERT_NE(model, nullptr) << "a copy of the asset's model";
    EXPECT_EQ(RwFrameGetParent(RpClumpGetFrame(model)), player->GetRootFrame());
    RpClumpForAllAtomics(
        model,
        [](RpAtomic* a, void*) {
            // The atomic was written with flag 0x04, which is rpATOMICRENDER, so the cleared bit
            // comes from making the view model and not from the asset.
            EXPECT_EQ(RpAtomicGetFlags(a) & rpATOMICRENDER, 0u) << "the frame renderer draws it";
            // RpClumpForAllAtomics stops at a null result, so the atomic is returned to reach the
            // ones after it.
            return a;
        },
        nullptr);

    // The muzzle flash sits at the tagged point, 40 ahead and 5 above the eye.
    rifle->flashThisShot = 1;
    rifle->flashTwistNow = 0.0f;
    const std::uint32_t flashWords[2] = {0x46495245u, effect_particles::kHit};  // 'FIRE', the flash
    std::uint8_t flash[8];
    std::memcpy(flash, flashWords, sizeof flash);
    rifle->HandleAnimEvent(PlayerWeapon::eEventMuzzleFlash, flash, 8);
    const ParticleSystem* system = NewestParticleSystem(effect_particles::kHit);
    ASSERT_NE(system, nullptr);
    EXPECT_FLOAT_EQ(system->emitter.pos.x, 0.0f);
    // The eye is at height 120 and the point 5 above it.
    EXPECT_FLOAT_EQ(system->emitter.pos.y, 125.0f);
    EXPECT_FLOAT_EQ(system->emitter.pos.z, 40.0f);

    // Anchors relative to 'TOP', placed by the view; a missing tag stays.
    rifle->CacheStanceAnchors();
    EXPECT_FLOAT_EQ(rifle->stanceAnchors[0].x, 1.0f);
    // The eye's 120 plus the tag's height over 'TOP', 12 - 10 = 2. The anchor at index 5 is
    // 'PR02', level with 'TOP'.
    EXPECT_FLOAT_EQ(rifle->stanceAnchors[0].y, 122.0f);
    EXPECT_FLOAT_EQ(rifle->stanceAnchors[0].z, 3.0f);
    EXPECT_FLOAT_EQ(rifle->stanceAnchors[5].x, -2.0f);
    EXPECT_FLOAT_EQ(rifle->stanceAnchors[1].y, 0.0f) << "no 'ST02' point";

    // A view model without the ejection point throws no shell case.
    rifle->rounds = 0;
    const std::int32_t shell[3] = {1, static_cast<std::int32_t>(effect_particles::kFleshPuff), 9};
    rifle->HandleAnimEvent(PlayerWeapon::eEventShellCase, reinterpret_cast<const std::uint8_t*>(shell), 12);
    EXPECT_EQ(LiveParticleSystems(effect_particles::kFleshPuff), 0);

    // After the update the view weapon is bounded by the sphere around the
    // head.
    player->PostUpdate(1.0f);
    RpClumpForAllAtomics(
        model,
        [](RpAtomic* a, void*) {
            const RwSphere* sphere = RpAtomicGetBoundingSphere(a);
            // The model is a box of size 3, so a radius of 100 can only have been set by the
            // update.
            EXPECT_FLOAT_EQ(sphere->radius, 100.0f);
            EXPECT_FLOAT_EQ(sphere->center.y, 50.0f);
            return a;
        },
        nullptr);

    // Unloading lets the copy go.
    rifle->UnloadModel();
    EXPECT_EQ(rifle->ViewModel(), nullptr);
    EXPECT_EQ(rifle->modelLoaded, 0);
}

TEST_F(PlayerViewModelTest, AWeaponWithoutAssetKeepsNoViewModelAndFiresFromTheEye) {
    trigger->m_startWeapon = kRiflePlayerViewModel;
    trigger->m_carried[0] = kRiflePlayerViewModel;
    trigger->m_inLoadout[kRiflePlayerViewModel] = 1;
    ASSERT_NE(MakePlayer(), nullptr);
    PlayerWeapon* rifle = player->Weapon(kRiflePlayerViewModel);
    EXPECT_EQ(rifle->ViewModel(), nullptr);
    // The flag says that loading is done, not that there is a model. Code that needs the clump has
    // to test ViewModel for null.
    EXPECT_EQ(rifle->modelLoaded, 1);
    RwMatrix m;
    EXPECT_FALSE(rifle->ViewModelPoint(TagPlayerViewModel("FIRE"), &m));
}

TEST_F(PlayerViewModelTest, ThePlayerAssetStandsForThePlayerUntilItGoes) {
    const GodID id{0x9A5E7, 0x11};
    GodAssetRequest(id, GodNamedObject::kType, nullptr, nullptr, nullptr);
    std::vector<std::uint8_t> bytes;
    GodWriteRecord(GodRecordTree(id, GodBodies::Refs({})), bytes);
    GodMemoryStream stream(bytes.data(), bytes.size());
    GodRecordHeader header;
    ASSERT_TRUE(GodReadRecordHeader(stream, &header));
    ASSERT_TRUE(GodAssetReadRecords(stream, header));
    auto* named = static_cast<GodNamedObject*>(GodAssetFind(id));
    ASSERT_NE(named, nullptr);
    // The id has to be on the trigger before MakePlayer, as the link is expected as soon as the
    // player exists.
    trigger->m_playerObjectId = id;
    ASSERT_NE(MakePlayer(), nullptr);
    EXPECT_EQ(named->target, player->GetHandle());
    EXPECT_EQ(named->flags, 10u);
    GameEntity::DestroyNow(player);
    // Keeps TearDown from destroying the player a second time.
    player = nullptr;
    // The asset outlives the player here, so its target has to be cleared or it would keep the
    // handle of an entity that is gone.
    EXPECT_EQ(named->target, 0u);
}

}  // namespace
