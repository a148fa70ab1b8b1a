// The definitions that name models: model references and reduced models,
// character, player weapon, vehicle, pickup and mounted-weapon definitions,
// and what their callbacks write into the tables of other areas.

#include "god_fixture.h"

#include "actors/defs/god_mounted_weapon_def.h"
#include "actors/defs/god_pickup_def.h"
#include "actors/defs/mounted_weapon_def.h"
#include "levelobjects/spawning/pickup_types.h"
#include "core/name_hash.h"
#include "god/god_model_lite.h"
#include "god/god_model_ref.h"
#include "god/god_ref.h"
#include "god/god_sound_set.h"
#include "god/god_weapon_data.h"
#include "world/banks/god_character_def.h"
#include "world/banks/god_clump.h"
#include "world/banks/god_vehicle_def.h"
#include "world/banks/god_weapon_def.h"
#include "world/banks/weapon_banks.h"

namespace {

using GodDefinitionsTest = GodTest;

// The cast is unchecked, so T::kType has to be the code whose record really is a T. No callback or
// user data is passed, so whatever the tests see afterwards comes from the definition's own
// handling of its body.
template <typename T>
T* Request(GodID id) {
    return static_cast<T*>(GodAssetRequest(id, T::kType, nullptr, nullptr, nullptr));
}

// Answers 0 when nothing is pending under the key, so one comparison shows both that a request was
// made and for which type, without a null check at the call.
int PendingType(const char* key) {
    GodAsset* r = GodAssetFindPending(GodKey(key));
    return r ? r->GetType() : 0;
}

TEST_F(GodDefinitionsTest, ModelReferencesAskForTheWholeOrTheReducedModel) {
    GodModelRef* whole = Request<GodModelRef>(GodKey("Ref+Whole"));
    GodModelRef* reduced = Request<GodModelRef>(GodKey("Ref+Reduced"));
    GodModelRef* bank = Request<GodModelRef>(GodKey("Ref+Bank"));
    GodModelRef* none = Request<GodModelRef>(GodKey("Ref+None"));
    // The states are set before the delivery because a reference decides what to ask for when its
    // body is read. State 0 (whole) gives a GodClump, 1 a GodModelLite, and 2 a GodClump again,
    // but one that carries the 2 along.
    reduced->state = 1;
    bank->state = 2;
    Deliver({GodRecordTree(whole->id, GodBodies::Refs({{1, GodKey("Model+Whole")}})),
             GodRecordTree(reduced->id, GodBodies::Refs({{1, GodKey("Model+Reduced")}})),
             GodRecordTree(bank->id, GodBodies::Refs({{1, GodKey("Model+Bank")}})),
             GodRecordTree(none->id, GodBodies::Refs({{1, GodID{}}}))});
    EXPECT_EQ(PendingType("Model+Whole"), GodClump::kType);
    EXPECT_EQ(PendingType("Model+Reduced"), GodModelLite::kType);
    EXPECT_EQ(PendingType("Model+Bank"), GodClump::kType);
    EXPECT_EQ(GodAssetFindPending(GodKey("Model+Bank"))->state, 2) << "the model gets the reference's state";
    EXPECT_TRUE(GodAssetFind(none->id)) << "an empty reference is kept without asking";
    EXPECT_EQ(GodModelRefTarget(whole->id), GodKey("Model+Whole"));

    // The reduced model asks for the collision DFF only, and goes.
    Deliver({GodRecordTree(GodKey("Model+Reduced"),
                           GodBodies::Refs({{1, GodKey("Dff+Geometry")}, {4, GodKey("Dff+Collision")}}))});
    EXPECT_EQ(GodAssetFind(GodKey("Model+Reduced")), nullptr);
    // Of the two entries, kind 4 is the one followed, and it is asked for as type 6. The kind 1
    // entry leaves no pending request, which PendingType reports as 0.
    EXPECT_EQ(PendingType("Dff+Collision"), 6);
    EXPECT_EQ(PendingType("Dff+Geometry"), 0);
}

TEST_F(GodDefinitionsTest, ACharacterWithoutAThirdModelAnswersNoneForIt) {
    GodCharacterDef* def = Request<GodCharacterDef>(GodKey("Char"));
    const GodID m0 = GodKey("Char+M0"), m1 = GodKey("Char+M1");
    // Kind 2 stands before kind 1 on purpose: the kind decides the place, not the position in the
    // body. Kind 1 leads to model 0 and kind 2 to model 1, and no entry leads to model 2.
    GodRecordTree tree(def->id, GodBodies::Refs({{2, GodKey("Char+Ref1")},
                                                 {1, GodKey("Char+Ref0")},
                                                 {4, GodKey("Char+V4")},
                                                 {7, GodKey("Char+V7")},
                                                 {8, GodKey("Char+Ref8")}}));
    // Each record is nested after the one whose body names it, such as m0 after Char+Ref0 and
    // Char+V8 after Char+Ref8, so its request has already been made when the stream reaches it.
    tree.Nest(GodRecordTree(GodKey("Char+Ref0"), GodBodies::Refs({{1, m0}})));
    tree.Nest(GodRecordTree(GodKey("Char+Ref1"), GodBodies::Refs({{1, m1}})));
    tree.Nest(GodRecords::Value(GodKey("Char+V4"), 44));
    tree.Nest(GodRecords::Value(GodKey("Char+V7"), 77));
    tree.Nest(GodRecords::Ref(GodKey("Char+Ref8"), GodKey("Char+V8")));
    tree.Nest(GodRecords::Value(GodKey("Char+V8"), 88));
    tree.Nest(GodRecordTree(m0, GodBodies::Refs({})));
    tree.Nest(GodRecordTree(m1, GodBodies::Refs({})));
    Deliver({tree});
    EXPECT_EQ(def->GetModel0(), GodAsClump(GodAssetFind(m0)));
    EXPECT_EQ(def->GetModel1(), GodAsClump(GodAssetFind(m1)));
    // Without this line the comparison for model 0 would also hold if the model had never loaded,
    // since null equals null.
    EXPECT_NE(def->GetModel0(), nullptr);
    EXPECT_EQ(def->GetModel2(), nullptr);
    // The index into values is not the kind: kind 7 lands in values[0], kind 4 in values[1] and
    // kind 8 in values[4]. Kind 8 takes one step more, through the reference Char+Ref8 to the
    // value 88. No entry fills values[2], so it keeps 0.
    EXPECT_EQ(def->values[0], 77u);
    EXPECT_EQ(def->values[1], 44u);
    EXPECT_EQ(def->values[2], 0u);
    EXPECT_EQ(def->values[4], 88u);
}

TEST_F(GodDefinitionsTest, WeaponBanksOfDefinitionsMadeInABankAreWanted) {
    WeaponBanks::Init();
    struct Case {
        // A bankSlot of -1 takes the first free entry, any other number names the entry wanted.
        // The order of the cases matters, because each one finds the entries that the earlier ones
        // left.
        const char* key;
        int bankSlot;
        std::uint32_t bank;
    } cases[] = {{"Gun+A", -1, 11}, {"Gun+B", 2, 12}, {"Gun+C", -1, 13}, {"Gun+D", 5, 14}, {"Gun+E", -1, 15}};
    for (const Case& c : cases) {
        GodWeaponDef* def = Request<GodWeaponDef>(GodKey(c.key));
        // State and slot must be in place before Deliver, since the bank number is nested in the
        // same tree and is acted on while the stream is being read.
        def->state = 2;
        def->bankSlot = c.bankSlot;
        const GodID bank = GodKey(std::string(c.key) + "+Bank");
        GodRecordTree tree(def->id, GodBodies::Refs({{4, bank}}));
        tree.Nest(GodRecords::Value(bank, c.bank));
        Deliver({tree});
        // The definition notes its bank even where no entry is given: Gun+D keeps 14 and Gun+E
        // keeps 15, though neither number shows up among the wanted banks.
        EXPECT_EQ(def->weaponBank, c.bank);
    }
    // A into the free entry 0, B into its own slot 2, C into 1, D's slot 5
    // is no slot, E finds none free.
    EXPECT_EQ(WeaponBanks::WantedBank(0), 11);
    EXPECT_EQ(WeaponBanks::WantedBank(1), 13);
    EXPECT_EQ(WeaponBanks::WantedBank(2), 12);

    // Level data (state 0) notes the bank in the definition only.
    WeaponBanks::Init();
    // The state stays at the 0 it is made with. The Init just before emptied entry 0, which held
    // 11, so the -1 expected below shows that this definition claimed nothing.
    GodWeaponDef* level = Request<GodWeaponDef>(GodKey("Gun+Level"));
    GodRecordTree tree(level->id, GodBodies::Refs({{1, GodKey("Gun+Model")}, {4, GodKey("Gun+Level+Bank")}}));
    tree.Nest(GodRecords::Value(GodKey("Gun+Level+Bank"), 3));
    Deliver({tree});
    EXPECT_EQ(level->weaponBank, 3u);
    EXPECT_EQ(WeaponBanks::WantedBank(0), -1);
    EXPECT_EQ(PendingType("Gun+Model"), GodClump::kType);
}

TEST_F(GodDefinitionsTest, PickupNumbersOutsideTheTypesChangeNothing) {
    PickupTypesInit();
    struct Case {
        const char* key;
        // The numbers lie on both sides of each limit. 0 and 109 are the first and last types, 110
        // is one past the end, and 0xFFFFFFFF is -1 once read as a signed number, so an upper
        // limit alone would not keep it out.
        std::uint32_t number;
    } cases[] = {{"Pickup+First", 0}, {"Pickup+Last", 109}, {"Pickup+Past", 110}, {"Pickup+Negative", 0xFFFFFFFFu}};
    for (const Case& c : cases) {
        GodPickupDef* def = Request<GodPickupDef>(GodKey(c.key));
        const GodID number = GodKey(std::string(c.key) + "+Number");
        // Each case has a model key of its own, so an entry of the table tells which case wrote
        // it.
        GodRecordTree tree(def->id, GodBodies::Refs({{1, GodKey(std::string(c.key) + "+Model")}, {2, number}}));
        tree.Nest(GodRecords::Value(number, c.number));
        Deliver({tree});
    }
    EXPECT_EQ(GetPickupType(0)->model, GodKey("Pickup+First+Model"));
    // Pickup+Past is delivered after Pickup+Last. Were 110 pulled back to 109, this entry would
    // hold the model of Pickup+Past instead.
    EXPECT_EQ(GetPickupType(109)->model, GodKey("Pickup+Last+Model"));
    EXPECT_EQ(GetPickupType(110), nullptr);
    EXPECT_EQ(GetPickupType(-1), nullptr);
    // The entries between the two valid numbers must still be empty, which shows that 110 and -1
    // were not wrapped or clamped onto one of them.
    for (int i = 1; i < 109; ++i) EXPECT_TRUE(GetPickupType(i)->model.IsNone()) << i;
    EXPECT_EQ(PendingType("Pickup+First+Model"), GodClump::kType);
    // Ending the level takes the model ids out of the table again, so ids from one level do not
    // reach the next.
    PickupTypesLevelEnd();
    EXPECT_TRUE(GetPickupType(0)->model.IsNone());
}

TEST_F(GodDefinitionsTest, MountedWeaponKindsFillTheirRecordAndKindsOutsideAreSkipped) {
    // The records are emptied first so that a loaded of 1 further down can come from this test's
    // deliveries alone.
    for (int k = 0; k < kMountedWeaponKinds; ++k) *MountedWeaponDef::Get(k) = MountedWeaponDef{};
    struct Case {
        const char* key;
        std::uint32_t kind;
    } cases[] = {{"Mg+Three", 3}, {"Mg+Seven", 7}, {"Mg+Negative", 0xFFFFFFFFu}};
    for (const Case& c : cases) {
        GodMountedWeaponDef* def = Request<GodMountedWeaponDef>(GodKey(c.key));
        const std::string k = c.key;
        // The kind is not in the body itself but in a nested value. Which record to fill is
        // therefore known only when that value is read, after the body with the two model ids and
        // after the animation name.
        GodRecordTree tree(def->id, GodBodies::Refs({{1, GodKey(k + "+M0")},
                                                     {2, GodKey(k + "+M1")},
                                                     {3, GodKey(k + "+Fire")},
                                                     {5, GodKey(k + "+Kind")}}));
        tree.Nest(GodRecords::String(GodKey(k + "+Fire"), "mg_fire"));
        tree.Nest(GodRecords::Value(GodKey(k + "+Kind"), c.kind));
        Deliver({tree});
    }
    auto* three = static_cast<GodMountedWeaponDef*>(GodAssetFind(GodKey("Mg+Three")));
    MountedWeaponDef* record = MountedWeaponDef::Get(3);
    EXPECT_EQ(record->modelId, GodKey("Mg+Three+M0"));
    EXPECT_EQ(record->secondAssetId, GodKey("Mg+Three+M1"));
    // The record points back at its asset without keeping it alive, so the release at the end has
    // to clear this pointer or it would dangle.
    EXPECT_EQ(record->kindAsset, three);
    EXPECT_EQ(record->loaded, 1);
    EXPECT_EQ(three->number, 3);
    // The definition keeps a hash of the name, not its text. The name is delivered as mg_fire and
    // must match the hash of MG_FIRE, so the letter case in the data does not matter.
    EXPECT_EQ(three->fireAnimation, Fnv1Hash32("MG_FIRE"));
    EXPECT_EQ(MountedWeaponDef::Get(7), nullptr);
    EXPECT_EQ(MountedWeaponDef::Get(-1), nullptr);
    // Looking at the other kinds shows that 7 and -1 were dropped and did not fall into some valid
    // record.
    for (int k = 0; k < kMountedWeaponKinds; ++k) {
        if (k == 3) continue;
        EXPECT_EQ(MountedWeaponDef::Get(k)->loaded, 0) << k;
    }
    // The record no longer points at the asset once it goes.
    GodAssetRelease(three->id);
    EXPECT_EQ(record->kindAsset, nullptr);
    EXPECT_EQ(record->loaded, 0);
}

TEST_F(GodDefinitionsTest, AVehicleKeepsItsModelSoundsReferencesValuesAndName) {
    GodVehicleDef* def = Request<GodVehicleDef>(GodKey("Tank"));
    // The block exists from the request on, before any body has arrived, so that values arriving
    // later have a place to be written.
    ASSERT_NE(def->block, nullptr);
    // The kinds cover each way an entry is handled: 1 is the model, 6 the sound set, 7 and 30
    // model references, 5 the name, 2 a plain value and 14 a value behind a reference. 0 and 31
    // lie just outside the range.
    std::vector<GodBodies::Ref> refs = {{1, GodKey("Tank+Model")},  {6, GodKey("Tank+Sounds")},
                                        {7, GodKey("Tank+Turret")}, {30, GodKey("Tank+Tracks")},
                                        {5, GodKey("Tank+Name")},   {2, GodKey("Tank+Speed")},
                                        {14, GodKey("Tank+Ref14")}, {0, GodKey("Tank+Zero")},
                                        {31, GodKey("Tank+Past")}};
    GodRecordTree tree(def->id, GodBodies::Refs(refs));
    tree.Nest(GodRecords::String(GodKey("Tank+Name"), "Panzer"));
    tree.Nest(GodRecords::Value(GodKey("Tank+Speed"), 250));
    tree.Nest(GodRecords::Ref(GodKey("Tank+Ref14"), GodKey("Tank+V14")));
    tree.Nest(GodRecords::Value(GodKey("Tank+V14"), 1414));
    Deliver({tree});
    EXPECT_EQ(PendingType("Tank+Model"), GodClump::kType);
    EXPECT_EQ(PendingType("Tank+Sounds"), GodSoundSet::kType);
    // The pointer is set as soon as the set is asked for. Tank+Sounds is still pending here, so a
    // non-null soundSet does not mean that its data has arrived.
    EXPECT_NE(def->block->soundSet, nullptr);
    EXPECT_EQ(PendingType("Tank+Turret"), GodModelRef::kType);
    EXPECT_EQ(PendingType("Tank+Tracks"), GodModelRef::kType);
    EXPECT_EQ(def->block->refs[GodVehicleDef::RefIndexOfKind(30)].id, GodKey("Tank+Tracks"));
    ASSERT_NE(def->block->name, nullptr);
    EXPECT_STREQ(def->block->name, "Panzer");
    // Here values is indexed by the kind itself, whether the number came directly (kind 2) or
    // through a reference (kind 14).
    EXPECT_EQ(def->block->values[2], 250u);
    EXPECT_EQ(def->block->values[14], 1414u);
    EXPECT_EQ(GodAssetFindPending(GodKey("Tank+Zero")), nullptr) << "kind 0 is skipped";
    EXPECT_EQ(GodAssetFindPending(GodKey("Tank+Past")), nullptr) << "kinds above 30 are skipped";
    EXPECT_EQ(def->GetModel(), nullptr) << "not loaded";

    // Released before its values come: nothing is written into the freed block.
    GodVehicleDef* early = Request<GodVehicleDef>(GodKey("Tank+Early"));
    // Kind 3 asks for its value at once, while kind 17 goes through a reference first. The two
    // leave different requests behind when the definition is released.
    GodRecordTree early0(early->id, GodBodies::Refs({{3, GodKey("Tank+Early+V")}, {17, GodKey("Tank+Early+Ref")}}));
    Deliver({early0});
    EXPECT_NE(GodAssetFindPending(GodKey("Tank+Early+V")), nullptr);
    GodAssetRelease(early->id);
    EXPECT_EQ(GodAssetFindPending(GodKey("Tank+Early+V")), nullptr) << "its request is dropped";
    // Unlike the plain value, the reference stays pending after the release. It is disarmed
    // instead: with its callback cleared it has no way back to the definition.
    auto* ref = static_cast<GodRef*>(GodAssetFindPending(GodKey("Tank+Early+Ref")));
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->callback, nullptr) << "the deferred reference will ask for nothing";
    // No expectation follows, as the point is that late data can be read at all. The 17 has no
    // block to go to any more, and reading both records must run through without writing one.
    Deliver({GodRecords::Ref(GodKey("Tank+Early+Ref"), GodKey("Tank+Early+V17")),
             GodRecords::Value(GodKey("Tank+Early+V17"), 17)});
}

TEST_F(GodDefinitionsTest, NonPlayerWeaponDataAsksForItsModel) {
    GodWeaponData* data = Request<GodWeaponData>(GodKey("Npc+Gun"));
    // The kind 1 entry stands second and is still the one taken as the model. The kind 2 entry
    // before it is passed over without a request.
    Deliver({GodRecordTree(data->id, GodBodies::Refs({{2, GodKey("Npc+Other")}, {1, GodKey("Npc+Gun+Model")}}))});
    EXPECT_EQ(data->model.id, GodKey("Npc+Gun+Model"));
    EXPECT_EQ(PendingType("Npc+Gun+Model"), GodClump::kType);
    EXPECT_EQ(GodAssetFindPending(GodKey("Npc+Other")), nullptr);
}

}  // namespace
