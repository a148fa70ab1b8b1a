/*
 * Builds a soldier from its trigger, ties it into the AI, weapon and message systems, and takes it
 * apart again. CreateFromTrigger takes pool memory and runs InitFromTrigger, which reports failure
 * through the eEntityCreationFailed state; a soldier so marked is destroyed at once. Shutdown
 * undoes the registrations while the AI object they rest on still exists. Other methods turn
 * script values into the soldier's own units and keep its hit points within the integer range.
 */
#include "actors/soldiers/soldier_entity.h"
#include "actors/soldiers/soldier_variants.h"

#include "actors/soldiers/character_rig.h"

#include "actors/soldiers/character_faces.h"
#include "actors/defs/npc_weapon_defs.h"
#include "actors/projectiles/projectile_params.h"
#include "actors/projectiles/projectile_services.h"
#include "ai/paths/ai_astar_checks.h"
#include "ai/cover/ai_cover_search.h"
#include "ai/perception/ai_distance_checks.h"
#include "ai/perception/ai_hearing.h"
#include "ai/perception/ai_vision.h"
#include "ai/squads/squad.h"
#include "core/host_log.h"
#include "god/god_database.h"
#include "levelobjects/spawning/ccess_pool_manager.h"
#include "levelobjects/level/shell_gameplay_tables.h"
#include "platform/rw/rw_matrix.h"
#include "script/objects/ai_object.h"
#include "script/objects/pobject.h"
#include "script/objects/state_machine_object.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "script/vm/script_cell.h"
#include "script/messaging/tavimessman.h"
#include "world/animation/anim_object.h"
#include "world/animation/anim_system.h"
#include "world/animation/hit_death_map.h"
#include "world/banks/god_character_def.h"
#include "world/banks/god_clump.h"
#include "world/banks/model_helpers.h"
#include "world/collision/explosion_record.h"
#include "world/collision/hit_boxes.h"
#include "world/collision/hit_record.h"
#include "world/entity/entity_class_sizes.h"
#include "world/entity/entity_handle.h"
#include "world/entity/entity_list.h"
#include "world/entity/world_entity_support.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <initializer_list>
#include <cstring>
#include <limits>
#include <new>

namespace {

// File-scope: registers the class's size with the pools at start-up.
const EntityClassSizeRegistrar g_size("SoldierEntity", SoldierEntity::kConsoleSize, sizeof(SoldierEntity));
// Levels size the 8768-byte pool for their soldiers.
static_assert(SoldierEntity::kConsoleSize <= kEntityPoolRecordSizes[6]);

constexpr std::uint32_t kQueryMask = 0x27BFF7;
constexpr std::uint32_t kCheatBulletsKill = 0x20;
constexpr std::uint32_t kCheatHeadshotsOnly = 0x4;
constexpr std::uint32_t kCheatSlowWithHealth = 0x10;
constexpr int kAITakesDamage = 35;
constexpr int kAIFollows = 44;
constexpr int kAICannotDie = 46;
constexpr float kPi = 3.14159265358979f;

ScriptObject* StateMachineOf(AIObject* ai) { return ai ? ai->GetStateMachine() : nullptr; }

}  // namespace

SoldierEntity::SoldierEntity() = default;

// Shutdown does its full work only while m_alive is set, so a soldier already shut down does not
// have its registrations undone twice.
SoldierEntity::~SoldierEntity() {
    ForgetHitShapes();
    Shutdown();
    m_hatClump.Release(true);
    m_headClump.Release(true);
}

SoldierTrigger* SoldierEntity::CreatingTrigger() const { return dynamic_cast<SoldierTrigger*>(m_triggerRef.Get()); }

SoldierEntity* SoldierEntity::CreateFromTrigger(SoldierTrigger* trigger) {
    if (!trigger) return nullptr;
    void* memory = GameEntity::Allocate(kConsoleSize,
                                        (trigger->Flags() & kTriggerFlagMayEvict) ? 1 : 0, trigger->GetTriggerType());
    if (!memory) return nullptr;
    // The object is built in pool memory by placement new, so it must go back through
    // GameEntity::Destroy and not through delete.
    auto* soldier = new (memory) SoldierEntity();
    soldier->InitFromTrigger(trigger);
    if (soldier->HasState(eEntityCreationFailed)) {
        GameEntity::Destroy(soldier, 0);
        return nullptr;
    }
    HostLog("soldier '%s': appears for side %d, weapon %d\n", soldier->m_name, soldier->Side(),
            soldier->m_weapon.defIndex);
    return soldier;
}

// Sets up the soldier in order of need: model, animation objects, AI object, cover, registrations,
// weapons. m_alive is set before the steps that can fail, so that Shutdown does its full clean-up
// on a half-built soldier too.
int SoldierEntity::InitFromTrigger(SoldierTrigger* t) {
    if (!t->ObjectId().IsNone()) BindNamedObject(t->ObjectId(), this, 6);
    std::snprintf(m_name, sizeof m_name, "%s", t->Name());
    m_colorCodedName = 1;
    m_alive = 1;
    SetFlag2(eFlag2Secondary21, false);
    BindToTrigger(t);
    SetFlag2(eFlag2RangeCheck, t->HasFlag(1ull << 20));
    m_flags = (m_flags & ~0xFFFFFFFFull) | 0x183Cu;
    if (t->CollisionPriority()) SetState(0x80000);

    m_move.m_damping = RwV3d{-1.0f, 0.0f, -1.0f};
    m_move.m_friction = RwV3d{0.0f, 0.0f, 0.0f};
    m_move.m_maxSpeed = RwV3d{1000.0f, 1000.0f, 1000.0f};
    m_move.m_limited = 0;
    m_move.m_angularDamping = RwV3d{-1.0f, -1.0f, -1.0f};
    m_move.m_gravity = -5.0f;
    m_hitPoints = m_maxHitPoints = t->HitPoints();
    m_horizontalViewCos = t->HorizontalViewCos();
    m_verticalViewCos = t->VerticalViewCos();
    m_visionDistance = t->VisionDistance();
    m_alertVisionDistance = t->AlertVisionDistance();
    m_rangeFactor = t->RangeFactor();
    m_hearingDistance = t->HearingDistance();
    m_spreadYaw = t->SpreadYaw();
    m_spreadPitch = t->SpreadPitch();
    m_allRoundVision = 0;
    m_visionMultiplier = 1.0f;
    SetState(0x100000);

    GodCharacterDef* def = t->CharacterDef();
    GodClump* body = def ? def->GetModel0() : nullptr;
    GodClump* head = def ? def->GetModel1() : nullptr;
    // Body and head are both required, while the hat further down is optional. The handles are
    // zeroed because Shutdown still runs over a failed soldier and passes them on.
    if (!body || !head) {
        SetState(eEntityCreationFailed);
        m_headAnimSpeed = m_bodyAnimSpeed = 1.0f;
        m_fixedAnimSpeed = 0;
        m_aiObject = m_pObject = 0;
        return 0;
    }
    // The low three bits of the kind word are the side NPCWeapon::Equip tests: 34 and 42 leave 2,
    // 33 and 41 leave 1. A kind outside the table leaves the kind word and query mask untouched
    // here.
    static constexpr std::uint32_t kKinds[5] = {34, 33, 42, 41, 34};
    const int kind = SoldierTrigger::CharacterKind(def);
    if (kind >= 0 && kind < 5) {
        SetKindWord(kKinds[kind]);
        m_queryMask = kQueryMask;
    }

    CreateModel(body, 0, nullptr);
    // Bullets meet its hit boxes, not its model's own shape.
    m_hitTestMode = 1;
    if (RpClump* clump = head->GetClump(); clump) {
        m_headClump.Set(RpClumpClone(clump));
        m_headClump.SetOwner(this);
        CharacterFaces::BindHeadClump(m_headClump.Get());
    }
    if (GodClump* hat = def->GetModel2(); hat && hat->GetClump()) {
        m_hatClump.Set(RpClumpClone(hat->GetClump()));
        m_hatClump.SetOwner(this);
    }
    m_centreOffset = RwV3d{0.0f, 90.0f, 0.0f};
    m_halfHeight = 90.0f;
    m_radius = 50.0f;
    m_stepHeight = 33.0f;
    // No free character controller fails the creation like a missing asset.
    if (!TakePrimaryAnimObject(this, 2, false)) {
        SetState(eEntityCreationFailed);
        m_aiObject = m_pObject = 0;
        return 0;
    }
    m_headAnim = CharacterRig::CreateHeadAnim(this, m_headClump.Get(), &m_headAnimHandle);
    // Nor does one for the head.
    if (!m_headAnim) {
        SetState(eEntityCreationFailed);
        m_aiObject = m_pObject = 0;
        return 0;
    }

    m_headAnimSpeed = 1.0f;
    m_bodyAnimSpeed = CharacterRig::BodyAnimSpeed(*def, &m_fixedAnimSpeed);
    m_hatTag = CharacterRig::HatTag(*def, m_headClump.Get());
    CharacterRig::TakeHeadBoneOffsets(m_headClump.Get(), m_headBoneOffsets);
    m_idleFace = CharacterFaces::PlayIdleFace(m_headAnim);
    m_faceState = 0;

    m_performance[0] = PerformanceRecord{};
    m_performance[1] = PerformanceRecord{};
    SetPosture(0);
    SetScriptValue(0);

    // The AI object must exist before the creation messages, the cover message and the checks
    // below, which go through it.
    m_aiObject = CreateEntityAIObject(this, t->ScriptClassId(), t->TaskAssetId());
    m_pObject = CreateEntityPObject(this, 1);
    m_sceneData = t->SceneData();
    t->SendCreationMessages(GetAIObject());

    AddToList(this, Side() == 2 ? eListSoldiersSide2 : eListSoldiers);
    m_ai.Attach(this);

    // A start mode of 5 puts the soldier in cover. If no place is found, a trigger with
    // kFlagPlacementMayFail starts it without cover; any other trigger gives the soldier up, and
    // CreateFromTrigger returns null.
    if (t->StartMode() == 5) {
        m_ai.SetCurrentAction(1);
        m_ai.m_startInCover = 1;
        if (m_ai.PlaceAtStartCoverPoint()) {
            Post("AIAction_AttackFromCover");
        } else if (t->HasFlag(SoldierTrigger::kFlagPlacementMayFail)) {
            m_ai.SetCurrentAction(0);
            m_ai.m_startInCover = 0;
        } else {
            m_ai.m_enabled = 0;
            SetState(eEntityDead | eEntityCreationFailed);
            return 0;
        }
    }

    Squad::AssignEntity(this);
    // The checks are registered under the state machine, so without one they are left out.
    // Shutdown unregisters these four, and a check added here needs its counterpart there.
    if (ScriptObject* sm = StateMachineOf(GetAIObject())) {
        AIVision::Register(sm, 2, nullptr);
        AIDistanceChecks::Register(sm, 6, 0, 0, nullptr, -1, -1, 0.0f, 1e37f);
        AICoverSearch::Register(sm);
        AIAStarChecks::Register(sm, 0, 0, 100.0f);
    }
    AIHearing::AddListener(this);

    if (t->WeaponDef() >= 0 && t->WeaponDef() < 128) {
        m_weapon.Equip(this, t->WeaponDef());
        m_weapon.AddModelToWorld();
    }
    RwMatrixSetIdentity(&m_weapon.holdMatrix);
    // The grenade is equipped but not placed in the world here, so UpdateFiring will not shoot it;
    // a direct call such as ThrowGrenadeAt can, because Fire does not ask for inWorld.
    m_hasGrenades = t->GrenadeDef() >= 0 && GetNPCWeaponGroupType(t->GrenadeDef()) == kNPCWeaponGroupGrenade;
    if (m_hasGrenades) m_grenade.Equip(this, t->GrenadeDef());

    if (!Flag2(eFlag2HitBoxesBuilt)) {
        BuildHitBoxes();
        SetFlag2(eFlag2HitBoxesBuilt, true);
    }
    if (!t->FollowObject().IsNone()) m_ai.SetStateBit(kAIFollows, true);
    // A soldier takes damage from the start: nothing else ever turns the
    // bit on, and without it no bullet or blast could hurt one.
    m_ai.SetStateBit(kAITakesDamage, true);
    // The result is kept so that Shutdown unregisters only a holder that was accepted.
    m_holderRegistered = RegisterWeaponHolder(this, this) ? 1 : 0;
    const std::uint32_t delay = FloatArgument(t->DeletionDelay());
    Post("SetDeletionDelay", &delay, 1);
    return 1;
}

// The full clean-up happens once; a later call reaches only GameEntity::Shutdown. The order
// matters: the checks are unregistered through the AI object's state machine, so they must go
// before DestroyEntityAIObject.
void SoldierEntity::Shutdown() {
    if (!m_alive) {
        GameEntity::Shutdown();
        return;
    }
    m_alive = 0;
    if (!HasState(eEntityCreationFailed)) HostLog("soldier '%s': gone\n", m_name);
    StopWeapon(GetSoldierVariants().shutdownStopsFiring);
    AttachToMountedWeapon(0);
    if (AIObject* ai = GetAIObject()) {
        // Unregistering what was never registered does nothing.
        if (ScriptObject* sm = StateMachineOf(ai)) {
            AIAStarChecks::Unregister(sm, 0);
            AICoverSearch::Unregister(sm);
            AIDistanceChecks::Unregister(sm);
            AIVision::Unregister(sm);
        }
        AIHearing::RemoveListener(this);
    }
    m_ai.Detach();
    m_headClump.Release(true);
    m_hatClump.Release(true);
    if (m_headAnimHandle) AnimObjectRelease(m_headAnimHandle);
    m_headAnimHandle = 0;
    m_headAnim = nullptr;
    ReleasePrimaryAnimObject(this);
    // A failed creation is its creator's to account for.
    if (!HasState(eEntityCreationFailed)) CCESSPoolManager::OnEntityReleased(this);
    DestroyEntityPObject(&m_pObject);
    DestroyEntityAIObject(&m_aiObject);
    if (SoldierTrigger* t = CreatingTrigger(); t && !t->ObjectId().IsNone()) ClearNamedObject(t->ObjectId());
    if (m_holderRegistered) UnregisterWeaponHolder(this);
    m_holderRegistered = 0;
    GameEntity::Shutdown();
}

AIObject* SoldierEntity::GetAIObject() { return EntityAIObjectOf(m_aiObject); }
PObject* SoldierEntity::GetPObject() { return EntityPObjectOf(m_pObject); }

void SoldierEntity::Post(const char* name, const std::uint32_t* args, int count) {
    AIObject* ai = GetAIObject();
    if (!ai) return;  // nothing is posted without an AI object
    tavimessman::PostMessage(name, ai, nullptr, nullptr, args, count, true, false);
}

int SoldierEntity::UsesAsset(GodID asset) {
    SoldierTrigger* t = CreatingTrigger();
    return CharacterRig::UsesAsset(t ? t->CharacterDef() : nullptr, asset) ? 1 : 0;
}

float SoldierEntity::GetVisionDistance() {
    // Having a target switches to the alert distance: with 3000 alert, 2000 otherwise and a
    // multiplier of 0.5, sight reaches 1500 with a target and 1000 without.
    return (m_ai.GetTarget() ? m_alertVisionDistance : m_visionDistance) * m_visionMultiplier;
}

GameEntity* SoldierEntity::GetNextAIEntity() { return EntityFromHandleValue(m_ai.m_nextAIEntity); }

void SoldierEntity::SetNextAIEntity(GameEntity* entity) { StoreEntityHandle(&m_ai.m_nextAIEntity, entity); }

float SoldierEntity::GetPreferredAttackRange() {
    const float range = m_alertVisionDistance * m_visionMultiplier;
    // The range factor scales the alert distance unless bit 0x2000 is set: 3000 with a factor of
    // 0.5 gives 1500.
    return (m_ai.m_aiFlags & 0x2000) ? range : range * m_rangeFactor;
}

// Takes values in script units. Angles are full cones in degrees, kept as halves: 90 for the
// horizontal view becomes cos 45, about 0.707, and a yaw spread of 4 becomes 2 either way.
// Distances are multiplied by 100, so 30 becomes 3000. An unknown index changes nothing, and the
// result is still 1.
int SoldierEntity::SetAIParam(int index, float value) {
    switch (index) {
    case 0: m_spreadYaw = value / 2.0f; break;
    case 1: m_spreadPitch = value / 2.0f; break;
    case 2: m_horizontalViewCos = std::cos(value * kPi / 360.0f); break;
    case 3: m_verticalViewCos = std::cos(value * kPi / 360.0f); break;
    case 4: m_visionDistance = value * 100.0f; break;
    case 5: m_alertVisionDistance = value * 100.0f; break;
    case 6: m_rangeFactor = value; break;
    case 7: m_hearingDistance = value * 100.0f; break;
    default: break;
    }
    return 1;
}

float SoldierEntity::GetHealthFraction() {
    // Without a usable maximum there is no fraction to give.
    if (m_maxHitPoints < 1) return 0.0f;
    return static_cast<float>(m_hitPoints) / static_cast<float>(m_maxHitPoints);
}

// Adding in 64 bits keeps large values from overflowing. Only the upper end is capped, so a
// negative amount can take the points below zero: 10 with -30 gives -20.
void SoldierEntity::AddHitPoints(int points) {
    const long long sum = static_cast<long long>(m_hitPoints) + points;
    m_hitPoints = static_cast<std::int32_t>(std::min<long long>(sum, m_maxHitPoints));
}

// Sets the points without a clamp to the maximum; fractions of a point are cut off, so 0.5 of 75
// gives 37.
void SoldierEntity::SetHealthFraction(float fraction) {
    m_hitPoints = DamagePoints(fraction * static_cast<float>(m_maxHitPoints));
}

void SoldierEntity::AddHealthFraction(float fraction) {
    const long long sum = static_cast<long long>(m_hitPoints) + DamagePoints(fraction * static_cast<float>(m_maxHitPoints));
    // Here both ends are held: with 90 of 100 points, adding 0.25 gives 115, held to 100. The
    // inner max keeps the upper bound from falling below 0, since std::clamp is undefined with
    // crossed bounds.
    m_hitPoints = static_cast<std::int32_t>(std::clamp<long long>(sum, 0, std::max(m_maxHitPoints, 0)));
}

void SoldierEntity::SetCollisionPriority(int value) {
    if (SoldierTrigger* t = CreatingTrigger()) t->SetCollisionPriority(value);
}

int SoldierEntity::DamagePoints(float damage) {
    if (!(damage == damage)) return 0;
    // 2147483520 is the largest float below 2 to the 31st, so from there on the answer is the int
    // maximum; a cast beyond the range would be undefined. Ordinary values are cut toward zero:
    // 12.9 gives 12.
    if (damage >= 2147483520.0f) return std::numeric_limits<std::int32_t>::max();
    if (damage <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(damage);
}

int SoldierEntity::StartState() const {
    const SoldierTrigger* t = CreatingTrigger();
    return t ? t->StartMode() : 0;
}

void SoldierEntity::SetPickup(int type, int count) {
    // A type that DropTypeOf turns into -1 also forces the count to 0, whatever count was asked
    // for.
    const int kept = SoldierTrigger::DropTypeOf(type);
    m_dropPickupType = kept;
    m_dropPickupCount = kept == -1 ? 0 : count;
}

int SoldierEntity::GetSceneActionMessage(int index) {
    const SoldierTrigger* t = CreatingTrigger();
    return t ? t->SceneMessage(index) : -1;
}

// Counts messages up to the first -1, with five at most: 7, 9, -1, 4 counts as 2. Without a
// trigger the count is 0, matching the -1 GetSceneActionMessage then gives.
int SoldierEntity::GetSceneActionCount() {
    const SoldierTrigger* t = CreatingTrigger();
    int n = 0;
    while (t && n < 5 && t->SceneMessage(n) != -1) ++n;
    return n;
}

void SoldierEntity::SetSceneValue(int index, int value) {
    // Values are cut to their low 16 bits, so 70000 is kept as 4464; an index other than 0 or 1
    // changes nothing.
    if (index == 0) m_sceneData.zero = static_cast<std::uint16_t>(value);
    if (index == 1) m_sceneData.value = static_cast<std::uint16_t>(value);
}
