// The vehicle's creation and end, its model set-up and its small accessors.
#include "actors/vehicles/vehicle_entity.h"

#include "actors/player/weapon_owner.h"
#include "actors/projectiles/projectile_params.h"
#include "actors/vehicles/vehicle_mounted_weapon.h"
#include "ai/paths/ai_astar_checks.h"
#include "ai/cover/ai_cover_search.h"
#include "ai/perception/ai_distance_checks.h"
#include "ai/perception/ai_vision.h"
#include "ai/squads/squad.h"
#include "core/heap_layer.h"
#include "core/host_log.h"
#include "god/god_database.h"
#include "god/god_sound_set.h"
#include "god/god_string.h"
#include "levelobjects/sound/level_sound.h"
#include "levelobjects/paths/spline_path.h"
#include "levelobjects/spawning/vehicle_trigger.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_geometry.h"
#include "platform/rw/rp_hanim.h"
#include "platform/rw/rp_material.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_texture.h"
#include "script/objects/ai_object.h"
#include "script/objects/state_machine_object.h"
#include "script/image/god_script_file.h"
#include "world/animation/anim_object.h"
#include "world/animation/attach_points.h"
#include "world/banks/god_clump.h"
#include "world/banks/god_vehicle_def.h"
#include "world/banks/model_ext_plugin.h"
#include "world/banks/model_helpers.h"
#include "world/banks/render_parts.h"
#include "world/entity/entity_class_sizes.h"
#include "world/entity/entity_handle.h"
#include "world/entity/entity_list.h"
#include "world/entity/level_globals.h"
#include "world/entity/world_entity_support.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// File-scope: registers the class's size with the pools at start-up.
const EntityClassSizeRegistrar g_size("VehicleEntity", VehicleEntity::kConsoleSize, sizeof(VehicleEntity));

// The classes that may touch a vehicle: bullets, grenades, blasts and
// shells among them, or no shot could ever reach the damage rules.
constexpr std::uint32_t kQueryMask =
    0x002600B0u | kShotClassBullet | kShotClassGrenade | kShotClassExplosion | kShotClassHeavy;
constexpr std::uint32_t kNamedObjectKind = 34;
constexpr int kAIStateDefaultPath = 44;
constexpr int kAIStateTakesDamage = 35;
constexpr int kAnimKind = 0;
constexpr int kTaskType = 12;
constexpr int kTreadLetter = 6;  // "vtrack" then the side letter

// The definition block keeps floats and integers alike as 32-bit words; copying the bytes reads
// the bits as a float without a value conversion, so 0x3F800000 gives 1.0.
float FloatOf(std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

std::int32_t IntOf(std::uint32_t bits) { return static_cast<std::int32_t>(bits); }

RpHAnimHierarchy* HierarchyOf(const VehicleEntity* v) {
    RpClump* clump = v->m_renderClump.Get();
    return clump ? ClumpGetAnimHierarchy(clump) : nullptr;
}

// -1 stands for a missing hierarchy as well as for an id the skeleton lacks, so callers need one
// test for both.
int BoneIndex(RpHAnimHierarchy* h, int id) { return h ? RpHAnimIDGetIndex(h, id) : -1; }

// The x of a bone's rest position in the model's space (its node frame
// against the hierarchy's own frame).
float RestX(RpHAnimHierarchy* h, int index) {
    RwFrame* node = h->pNodeInfo ? h->pNodeInfo[index].pFrame : nullptr;
    // Without a node frame the hierarchy's matrix array supplies the x as it stands, and without
    // that array 0, which CollectSideBones counts as side 2.
    if (!node) return h->pMatrixArray ? h->pMatrixArray[index].pos.x : 0.0f;
    const RwMatrix* bone = RwFrameGetLTM(node);
    const RwMatrix* root = h->parentFrame ? RwFrameGetLTM(h->parentFrame) : nullptr;
    if (!root) return bone->pos.x;
    const RwV3d d{bone->pos.x - root->pos.x, bone->pos.y - root->pos.y, bone->pos.z - root->pos.z};
    // Projecting the offset on the root's right axis undoes the vehicle's placement. With the root
    // at x 1000 and turned half round (right = -1,0,0), a bone at x 1050 has a rest x of -50.
    return d.x * root->right.x + d.y * root->right.y + d.z * root->right.z;
}

struct TreadSearch {
    VehicleEntity* vehicle;
    bool found;
};

// A name shorter than the prefix fails at its terminator, so the loop doesn't read past the end,
// and a match guarantees that index kTreadLetter is readable, if only as the terminator.
bool IsTreadTexture(const char* name) {
    static const char kPrefix[] = "vtrack";
    for (int i = 0; i < kTreadLetter; ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != kPrefix[i]) return false;
    return true;
}

RpMaterial* FindTreads(RpMaterial* material, void* data) {
    auto* search = static_cast<TreadSearch*>(data);
    RwTexture* texture = RpMaterialGetTexture(material);
    const char* name = texture ? RwTextureGetName(texture) : nullptr;
    if (!name || !IsTreadTexture(name)) return material;
    // Only an l, in either case, picks the left tread; another letter, or none, falls to the right
    // one. When several materials match one side, the last one visited stays.
    VehicleTread& tread =
        std::tolower(static_cast<unsigned char>(name[kTreadLetter])) == 'l' ? search->vehicle->m_leftTread
                                                                            : search->vehicle->m_rightTread;
    tread.material = material;
    search->found = true;
    // Handing the material back keeps RpGeometryForAllMaterials going; a null would end the walk
    // before the other tread was seen.
    return material;
}

// FindTreads sees materials but not the atomic that holds them, so the tread pointers are noted
// before the walk and compared after it. A changed pointer means this atomic supplied that side;
// one with neither tread leaves both sides as they were.
RpAtomic* FindTreadAtomic(RpAtomic* atomic, void* data) {
    auto* search = static_cast<TreadSearch*>(data);
    RpGeometry* geometry = RpAtomicGetGeometry(atomic);
    if (!geometry) return atomic;
    VehicleEntity* v = search->vehicle;
    RpMaterial* left = v->m_leftTread.material;
    RpMaterial* right = v->m_rightTread.material;
    search->found = false;
    RpGeometryForAllMaterials(geometry, FindTreads, search);
    if (v->m_leftTread.material != left) v->m_leftTread.atomic = atomic;
    if (v->m_rightTread.material != right) v->m_rightTread.atomic = atomic;
    return atomic;
}

// The radius is changed in place, so a second pass over the same atomic would double it again: 100
// becomes 200, then 400.
RpAtomic* DoubleSphere(RpAtomic* atomic, void*) {
    RwSphere* sphere = RpAtomicGetBoundingSphere(atomic);
    if (sphere) sphere->radius *= 2.0f;
    return atomic;
}

}  // namespace

// --- Data record and side ---

VehicleDataRecord VehicleEntity::ReadDataRecord(const GodVehicleDef* def) {
    // A missing definition or block gives the record's default values, so callers can use the
    // result without a test of their own.
    VehicleDataRecord r;
    if (!def || !def->block) return r;
    const GodVehicleDefBlock& b = *def->block;
    if (b.soundSet && b.soundSet->aliases)
        for (int i = 0; i < VehicleSoundSet::kCount; ++i) r.soundSet[i] = b.soundSet->aliases[i];
    // These are positions in the block's value array, one for each of the four weapons. They
    // aren't evenly spaced: the fourth speed sits at 8, not 5, so they can't be computed from the
    // weapon number.
    static constexpr int kSpeedKinds[4] = {2, 3, 4, 8};
    static constexpr int kMuzzleKinds[4] = {9, 13, 15, 17};
    static constexpr int kSmokeKinds[4] = {10, 14, 16, 18};
    for (int i = 0; i < 4; ++i) {
        r.shellModel[i] = b.refs[i].id;
        r.projectileSpeed[i] = FloatOf(b.values[kSpeedKinds[i]]);
        r.muzzleParticle[i] = IntOf(b.values[kMuzzleKinds[i]]);
        r.smokeParticle[i] = IntOf(b.values[kSmokeKinds[i]]);
        // Reload times take words 19 to 22 and clip sizes 23 to 26, right up to the nationality at
        // 27.
        r.reloadSeconds[i] = FloatOf(b.values[19 + i]);
        r.clipSize[i] = IntOf(b.values[23 + i]);
    }
    r.nationality = IntOf(b.values[27]);
    r.dataWord = IntOf(b.values[28]);
    r.name = b.name;
    return r;
}

// Both words share the 0x80 bit and differ in the low ones: 129 is 0x81 and 130 is 0x82. An
// unknown code gives 0, which Init takes as a sign to leave the kind word alone.
std::uint32_t VehicleEntity::SideWordOf(int nationality) {
    switch (nationality) {
    case 0:
    case 2: return 130;
    case 1:
    case 3:
    case 4: return 129;
    default: return 0;
    }
}

// --- Creation ---

VehicleEntity::VehicleEntity() {
    for (VehicleWeapon& w : m_weapons.weapons) w.params.kind = 1;
    for (int i = 0; i < kCoverPoints; ++i) m_coverPoints[i].user = 0;
}

// Shutdown may have run already; its m_alive test then skips the main teardown.
VehicleEntity::~VehicleEntity() { Shutdown(); }

// Gives null when the reference is empty or the trigger is of another class, so callers have to
// test the result.
VehicleTrigger* VehicleEntity::CreatingTrigger() const { return dynamic_cast<VehicleTrigger*>(m_triggerRef.Get()); }

// Takes entity memory, constructs the vehicle in it and runs Init. Null comes back for no trigger,
// no memory or a failed set-up, and in the last case the half-made vehicle is destroyed first.
VehicleEntity* VehicleEntity::Create(VehicleTrigger* trigger) {
    if (!trigger) return nullptr;
    void* memory = GameEntity::Allocate(kConsoleSize, (trigger->Flags() & kTriggerFlagMayEvict) ? 1 : 0,
                                        trigger->GetTriggerType());
    if (!memory) return nullptr;
    auto* vehicle = new (memory) VehicleEntity();
    vehicle->Init(trigger);
    // Failure is read from the state bit and not from Init's return value, so a set-up step that
    // must stop the creation has to raise that bit.
    if (vehicle->HasState(eEntityCreationFailed)) {
        GameEntity::Destroy(vehicle, 0);
        return nullptr;
    }
    const RwV3d& p = vehicle->m_body.matrix.pos;
    HostLog("vehicle '%s': created at (%.0f, %.0f, %.0f), control mode %d, hit points %d, armour %d\n",
            vehicle->m_name, p.x, p.y, p.z, trigger->controlMode, vehicle->m_hitPoints, vehicle->m_armour);
    return vehicle;
}

// The order of the steps matters. The data record comes first because the side, sounds and name
// are drawn from it; the model precedes the bodies, bones, contact points and cover points, which
// look things up in its clump; the control mode comes after the handles are zeroed, since it fills
// them; settling comes last, when the contact points exist.
int VehicleEntity::Init(VehicleTrigger* trigger) {
    // 1. The data record and the named object.
    const GodVehicleDef* def = trigger->VehicleData();
    if (!trigger->namedObjectId.IsNone()) BindNamedObject(trigger->namedObjectId, this, kNamedObjectKind);
    const VehicleDataRecord data = ReadDataRecord(def);

    // 2.
    SetFlag2(eFlag2Secondary21, false);
    m_disabledWeapons = 0;
    // Shutdown releases the model, sounds and AI objects only while this is set, so it goes up
    // before they are made.
    m_alive = 1;
    m_physicsActive = 1;
    m_destructionId = trigger->destructionId;
    BindToTrigger(trigger);
    m_vehicleClass = trigger->vehicleClass;
    m_driver = m_mountedWeapon = 0;

    // 3. Perception.
    m_hfovDegrees = trigger->hfovDegrees;
    m_horizontalViewCos = trigger->hfovCos;
    m_verticalViewCos = trigger->vfovCos;
    m_visionDistance = trigger->visionDistance;
    m_alertVisionDistance = trigger->alertDistance;
    m_rangeFactor = trigger->rangeFactor;
    m_aiRangeFar = trigger->aiRangeFar;
    m_aiRangeNear = trigger->aiRangeNear;
    m_spreadYaw = trigger->spreadYaw;
    m_spreadPitch = trigger->spreadPitch;
    m_allRoundVision = 0;
    m_visionMultiplier = 1.0f;
    // Only the low 32 bits are replaced by the starting word; the high half keeps what it held.
    m_flags = (m_flags & ~0xFFFFFFFFull) | kFlagsWord;

    // 4. Side and class.
    if (const std::uint32_t side = SideWordOf(data.nationality)) SetKindWord(side);
    m_queryMask = kQueryMask;
    m_incomingRiders = 0;
    m_riderCount = trigger->riderCount;

    // 5-7. Model, render parts, animation object.
    SetupModel(trigger->modelId, trigger);
    GodClump* model = def ? def->GetModel() : nullptr;
    if (RpClump* clump = m_renderClump.Get()) {
        // The model's own part states go on first and the "destroyed" part is then set to 0, so
        // the model's word can't override that setting.
        if (model) ClumpSetRenderPartState(clump, model->value3);
        ClumpSetRenderPartStateByName(clump, "destroyed", 0);
    }
    TakePrimaryAnimObject(this, kAnimKind, false);

    // 8.
    m_sceneData = SceneMapData{};

    // 9. The two bodies.
    RwFrame* frame = GetRootFrame();
    // A vehicle that got no model has no frame, and its bodies then start from the trigger's
    // matrix.
    const RwMatrix* frameMatrix = frame ? RwFrameGetMatrix(frame) : &trigger->Matrix();
    VehiclePhysicsBody::Init(&m_body, trigger, frameMatrix);
    VehiclePhysicsBody::Init(&m_displayBody, trigger, frameMatrix);
    RpClump* clump = m_renderClump.Get();
    if (const AttachPoint* com = clump ? AttachPointFind(clump, kCentreOfMassTag) : nullptr) {
        // Only the height of the tag counts, with its sign turned: a tag at y 40 gives an offset
        // of -40. Without the tag the offset stays as the body's Init left it.
        m_body.centreOfMassOffset = RwV3d{0.0f, -com->offset.pos.y, 0.0f};
        m_displayBody.centreOfMassOffset = m_body.centreOfMassOffset;
    }

    // 10.
    AddToList(this, Side() == 2 ? eListVehiclesSide2 : eListVehicles);
    m_ai.Attach(this);

    // 11. Sounds.
    for (int i = 0; i < VehicleSoundSet::kCount; ++i) m_sounds.ids[i] = data.soundSet[i];
    // The idle loop becomes the engine voice, so that stopping the engine
    // stops it.
    m_engineVoice = PlayCrewSound(VehicleSoundSet::eEngineIdle);

    // 12.
    m_slopeState = -1;
    m_maxThrottle = 1.0f;
    m_aiObject = m_pObject = 0;
    m_attackAllowed = m_moveAllowed = 1;
    m_engineOn = m_moving = m_turning = m_ridden = 0;
    // Only the second voice is cleared here; m_engineVoice already holds the idle loop started in
    // step 11, and zeroing it would leave that loop with nothing to stop it by.
    m_engineVoice2 = 0;
    m_poseBuffer = nullptr;
    // The death task has to be zeroed before SetupControlMode, which may store one; swapping the
    // two steps would lose it.
    m_poseBufferSize = m_drivePlay = m_impulseFrames = m_projectileUserValue = m_deathTask = 0;
    m_impulse = m_impulsePoint = RwV3d{0.0f, 0.0f, 0.0f};

    // 13.
    Squad::AssignEntity(this);

    // 14-15. Bones and contact points.
    SetupBones();
    SetupContactPoints(model);

    // 16.
    m_hitPoints = m_maxHitPoints = trigger->hitPoints;
    m_armour = m_maxArmour = trigger->armour;
    m_regeneration = trigger->regeneration;
    // A vehicle takes damage from the start: nothing else ever turns the
    // bit on, and without it no shell or blast could wear one down.
    m_ai.SetStateBit(kAIStateTakesDamage, true);
    m_dataWord = data.dataWord;
    // The name is copied, cut to the size of m_name if it is too long, and a missing one becomes
    // an empty string.
    std::snprintf(m_name, sizeof m_name, "%s", data.name ? data.name : "");

    // 17-18.
    SetupControlMode(trigger);

    // 19.
    std::memset(m_extra, 0, sizeof m_extra);

    // 20.
    SetupCoverPoints();

    // 21.
    if (!trigger->defaultPathId.IsNone()) {
        if (SplinePath* path = SplinePath::FromNamedObject(trigger->defaultPathId)) {
            // The path and its state bit are set together, and only when the id leads to a real
            // path.
            m_ai.m_followSpline = path;
            m_ai.SetStateBit(kAIStateDefaultPath, true);
        }
    }

    // 22.
    if (m_body.mode < VehiclePhysicsBody::eModeFrozen) {
        // A body in a mode from eModeFrozen upwards keeps the placement it was given. For the
        // others the settled matrix is copied to the display body and then to the frame, so the
        // model is drawn where the physics put it from the first frame.
        VehiclePhysicsBody::Settle(&m_body, 1);
        m_displayBody.matrix = m_body.matrix;
        if (frame) {
            RwFrameTransform(frame, &m_displayBody.matrix, rwCOMBINEREPLACE);
        }
    }
    // The carried weapon stands on its mount from the start, not at the
    // origin until the first update places it.
    PlaceMountedWeapon();
    return 1;
}

// Walks the ids from first to last, both included, and packs the bones it finds without gaps: for
// ids 10 to 13 with 11 absent, three entries result. The two arrays run in step and must have room
// for most entries. No hierarchy gives a count of 0.
int VehicleEntity::CollectSideBones(RpHAnimHierarchy* h, int first, int last, int most, std::int16_t* bones,
                                    std::int16_t* sides, BoneRestX restX) {
    int count = 0;
    for (int id = first; h && id <= last && count < most; ++id) {
        const int index = BoneIndex(h, id);
        if (index < 0) continue;
        bones[count] = static_cast<std::int16_t>(index);
        // Side 1 is negative x and side 2 the rest, so a bone exactly on the centre line counts as
        // side 2.
        sides[count++] = restX(h, index) < 0.0f ? 1 : 2;
    }
    return count;
}

// Turns the fixed bone ids into indices of this model's skeleton once, so later code can go
// straight to the matrices. A bone the model lacks is kept as -1, and a model with no skeleton has
// wheel and steering counts of 0.
void VehicleEntity::SetupBones() {
    RpHAnimHierarchy* h = HierarchyOf(this);
    m_rootBone = static_cast<std::int16_t>(BoneIndex(h, kRootBoneId));
    m_sideSpeed[0] = m_sideSpeed[1] = 0.0f;
    m_wheelAngle[0] = m_wheelAngle[1] = 0.0f;
    m_body.differential = 1;
    m_wheelBoneCount =
        CollectSideBones(h, kFirstWheelBoneId, kLastWheelBoneId, kWheelBoneMax, m_wheelBones, m_wheelBoneSide, RestX);
    m_steerBoneCount =
        CollectSideBones(h, kFirstSteerBoneId, kLastSteerBoneId, kSteerBoneMax, m_steerBones, m_steerBoneSide, RestX);
    m_bodyBone = BoneIndex(h, kBodyBoneId);
    m_steeringWheelBone = BoneIndex(h, kSteeringWheelBoneId);
    m_steeringWheelAngle = 0.0f;
}

// Gives both bodies the same wheel positions and side planes. The wheels come from the model's
// attach points or, for a flak vehicle or a model short of a tag, from the fixed layout.
void VehicleEntity::SetupContactPoints(const GodClump* model) {
    RwV3d wheels[VehiclePhysicsBody::kWheelCount];
    RpClump* clump = m_renderClump.Get();
    bool missing = false;
    for (int i = 0; i < VehiclePhysicsBody::kWheelCount; ++i) {
        const AttachPoint* p = clump ? AttachPointFind(clump, kWheelTags[i]) : nullptr;
        if (!p) {
            // One missing tag is enough to give up the model's wheels altogether; the search stops
            // and the positions read so far are not used by themselves.
            missing = true;
            break;
        }
        wheels[i] = p->offset.pos;
    }
    if (AsFlakVehicleEntity() || missing) {
        // Missing wheel tags are a data fault: the fixed layout keeps the
        // body standing.
        if (missing && !AsFlakVehicleEntity())
            HostLog("vehicle '%s': the model lacks its wheel attach points; the fixed layout stands in\n", m_name);
        VehiclePhysicsBody::FlakWheelLayout(wheels);
    }
    for (VehiclePhysicsBody* body : {&m_body, &m_displayBody}) {
        VehiclePhysicsBody::LayOutPoints(body, wheels);
        if (const RwSphere* s = model ? model->GetCollision() : nullptr) {
            // The box is the cube around the collision sphere: centre (0, 50, 0) and radius 200
            // give (-200, -150, -200) to (200, 250, 200). Without a sphere this step is left out.
            const RwV3d lo{s->center.x - s->radius, s->center.y - s->radius, s->center.z - s->radius};
            const RwV3d hi{s->center.x + s->radius, s->center.y + s->radius, s->center.z + s->radius};
            VehiclePhysicsBody::SidePlanesFromBox(body, &lo, &hi);
        }
        // Has to follow the side planes, as it brings the body's planes into world space.
        VehiclePhysicsBody::UpdateWorldPlanes(body);
    }
}

// Player, AI and scripted vehicles get script objects, vision and distance checks; cover search
// and path checks are for AI control alone. In any other mode just the mounted weapon is made, if
// the trigger asks for one.
void VehicleEntity::SetupControlMode(VehicleTrigger* trigger) {
    const int mode = trigger->controlMode;
    if (mode == VehicleTrigger::eControlPlayer) {
        GameEntity* local = LevelGlobalGet(0);
        // With no local player yet, the vehicle is still made but its seat stays empty.
        if (PlayerEntity* player = local ? local->AsPlayerEntity() : nullptr) AttachDriver(player);
    }
    if (mode == VehicleTrigger::eControlAI || mode == VehicleTrigger::eControlPlayer ||
        mode == VehicleTrigger::eControlScripted) {
        m_aiObject = CreateEntityAIObject(this, trigger->scriptClassAssetId, trigger->taskAssetId);
        m_pObject = CreateEntityPObject(this, 5);
        GodAsset* death = trigger->deathTaskAssetId.IsNone() ? nullptr : GodAssetFind(trigger->deathTaskAssetId);
        // The type is tested before the cast, and the low 16 bits of the file id are kept, so
        // 0x12345 is stored as 0x2345. Without a fitting asset the task stays 0 from Init.
        if (death && death->GetType() == kTaskType)
            m_deathTask = static_cast<std::int32_t>(static_cast<GodScriptFile*>(death)->fileId & 0xFFFF);
        AIObject* ai = GetAIObject();
        if (ScriptObject* sm = ai ? ai->GetStateMachine() : nullptr) {
            AIVision::Register(sm, 2, nullptr);
            AIDistanceChecks::Register(sm, 6, 0, 1, nullptr, -1, -1, 0.0f, 1e37f);
            if (mode == VehicleTrigger::eControlAI) {
                AICoverSearch::Register(sm);
                AIAStarChecks::Register(sm, 4, 0, 100.0f);
            }
        }
        // The messages go out after the checks are registered, so a script that reacts to them
        // finds its vision and distance checks in place.
        trigger->SendCreationMessages(ai);
    }
    // 18. The machine gun it carries, made from the trigger's values.
    if (trigger->hasMountedWeapon) StoreEntityHandle(&m_mountedWeapon, CreateVehicleMountedWeapon(trigger));
}

// Resets the cover points, fills those whose tag the model carries and measures how far the tags
// reach from the model's origin. The first four tags count towards that reach though they offer no
// cover.
void VehicleEntity::SetupCoverPoints() {
    RpClump* clump = m_renderClump.Get();
    m_hasCoverPoints = 0;
    float maxX = 0.0f, minX = 0.0f, maxZ = 0.0f, minZ = 0.0f;
    bool any = false;
    for (int i = 0; i < kCoverPoints; ++i) {
        VehicleCoverPoint& c = m_coverPoints[i];
        c = VehicleCoverPoint{};
        c.index = i;
        c.tag = kCoverTags[i];
        const AttachPoint* point = clump ? AttachPointFind(clump, c.tag) : nullptr;
        // An absent tag leaves the point with its index and tag but no flags.
        if (!point) continue;
        const RwV3d& p = point->offset.pos;
        if (!any) {
            maxX = minX = p.x;
            maxZ = minZ = p.z;
            any = true;
        }
        maxX = std::max(maxX, p.x);
        minX = std::min(minX, p.x);
        maxZ = std::max(maxZ, p.z);
        minZ = std::min(minZ, p.z);
        // The four front tags never become usable.
        if (i < 4) continue;
        c.attach = point;
        c.flags |= VehicleCoverPoint::eEnabled | VehicleCoverPoint::eUsable;
        m_hasCoverPoints = 1;
        RwMatrix world;
        // Position and direction are world values taken at set-up; c.attach keeps the source in
        // the model's own space.
        if (AttachPointGetMatrix(clump, &world, c.tag, 0)) {
            c.position = world.pos;
            c.direction = world.at;
        }
    }
    if (m_hasCoverPoints) {
        // This is the greatest distance from the origin, not half the span: tags at x -90 and 110
        // give 110, where half the span would be 100.
        m_coverHalfWidth = std::max(std::fabs(maxX), std::fabs(minX));
        m_coverHalfLength = std::max(std::fabs(maxZ), std::fabs(minZ));
    } else {
        // A model with front tags only ends up here too, so its measured reach is dropped.
        m_coverHalfWidth = m_coverHalfLength = 0.0f;
    }
}

// Builds the model and then reads weapons and treads from the same definition. It returns 0 for no
// trigger or a failed shell clone, and 1 otherwise, even when there was no usable model and the
// weapons were left untouched.
int VehicleEntity::SetupModel(GodID modelAsset, VehicleTrigger* trigger) {
    if (!trigger) return 0;
    if (trigger->GetTriggerType() != VehicleTrigger::kType) return 1;
    auto* def = static_cast<GodVehicleDef*>(GodAssetFind(modelAsset));
    // The id names a vehicle definition, not a clump, so its type is checked before the model is
    // asked of it.
    GodClump* model = def && def->GetType() == GodVehicleDef::kType ? def->GetModel() : nullptr;
    if (!model || model->GetType() != GodClump::kType) {
        EmptyInitHook();
        return 1;
    }
    CreateModel(model, 0, nullptr);
    m_surfaceId = static_cast<std::int32_t>(model->value5);
    RpClump* clump = m_renderClump.Get();
    if (clump) RpClumpForAllAtomics(clump, DoubleSphere, nullptr);

    m_modelFrame.Release();
    if (RwFrame* root = GetRootFrame()) {
        // An extra frame under the root, starting at identity, lets the model be moved against the
        // vehicle without touching the root's placement.
        RwFrame* child = RwFrameCreate();
        RwFrameSetIdentity(child);
        RwFrameAddChild(root, child);
        m_modelFrame.Set(child);
    }

    const VehicleDataRecord data = ReadDataRecord(def);
    for (int i = 0; i < VehicleWeaponSet::kCount; ++i) {
        VehicleWeapon& w = m_weapons.weapons[i];
        // The old shell goes first, so a weapon whose definition names none is left without a
        // model.
        w.projectileModel.Release();
        if (!data.shellModel[i].IsNone()) {
            GodAsset* ref = GodAssetFind(data.shellModel[i]);
            GodRefEntry entry;
            entry.id = data.shellModel[i];
            RpClump* shell = ref ? GetClumpOfRefRef(entry) : nullptr;
            RpAtomic* atomic = shell ? ClumpFirstAtomic(shell) : nullptr;
            // The vehicle owns this clone and releases it in Shutdown, while the atomic in the
            // shared asset is left alone.
            RpAtomic* clone = atomic ? RpAtomicClone(atomic) : nullptr;
            if (atomic && !clone) return 0;  // a failed clone stops the set-up
            if (clone) w.projectileModel.Set(clone);
        }
        w.muzzleParticle = data.muzzleParticle[i];
        w.smokeParticle = data.smokeParticle[i];
        w.projectileSpeed = data.projectileSpeed[i];
        // Reload times change from seconds to sixtieths of a second: 2.5 becomes 150.
        w.reloadTime = data.reloadSeconds[i] * 60.0f;
        w.clipSize = data.clipSize[i];
        w.reloadTimer = 0.0f;
        w.rounds = 0;
        w.damage = trigger->weaponDamage[i];
        w.spareValue = trigger->weaponSpare[i];
        w.fireTimer = 0.0f;
        // A rate of 0 or less never fires (an endless interval).
        const float rate = static_cast<float>(trigger->weaponRate[i]);
        // The interval shrinks as the rate grows: a rate of 30 gives 2, a rate of 120 gives 0.5.
        // Testing for a positive rate also keeps the division away from zero.
        w.fireInterval = rate > 0.0f ? 60.0f / rate : 1e30f;
    }

    // Both treads must be empty before the search, because FindTreadAtomic recognises a find by
    // the change of the material pointer.
    m_leftTread = VehicleTread{};
    m_rightTread = VehicleTread{};
    if (clump) {
        TreadSearch search{this, false};
        RpClumpForAllAtomics(clump, FindTreadAtomic, &search);
        // One tread is enough to start the track support; wheeled models skip it.
        if (m_leftTread.material || m_rightTread.material) VTrack::Init();
    }
    return 1;
}

// --- End ---

void VehicleEntity::Shutdown() {
    // The guard lets Shutdown be called again, as the destructor does. Inside it, the checks are
    // unregistered before the AI object is destroyed, since the state machine they hang on is
    // reached through that object.
    if (m_alive) {
        m_ai.Detach();
        DestroyEntityPObject(&m_pObject);
        if (AIObject* ai = GetAIObject()) {
            if (ScriptObject* sm = ai->GetStateMachine()) {
                AIAStarChecks::Unregister(sm, 0);
                AICoverSearch::Unregister(sm);
                AIDistanceChecks::Unregister(sm);
                AIVision::Unregister(sm);
            }
        }
        DestroyEntityAIObject(&m_aiObject);
        // The seated player leaves in any control mode, before the frame it
        // hangs under goes.
        if (WeaponOwner* player = DriverOwner(); player && player->Entity()->GetVehicle() == this)
            player->SetVehicle(nullptr, 0);
        // The handle is cleared after the seated player has been let go, because DriverOwner reads
        // it. A driver who already belongs to another vehicle is not touched.
        m_driver = 0;
        m_alive = 0;
        StopEngineSounds();
        DestroyModel();
        ReleasePrimaryAnimObject(this);
        VehicleTrigger* trigger = CreatingTrigger();
        // The name is released only if the trigger can still be reached and had bound one in Init.
        if (trigger && !trigger->namedObjectId.IsNone()) ClearNamedObject(trigger->namedObjectId);
        MemFree(m_poseBuffer);
        m_poseBuffer = nullptr;
        m_poseBufferSize = 0;
        m_modelFrame.Release();
        for (VehicleWeapon& w : m_weapons.weapons) w.projectileModel.Release();
        HostLog("vehicle '%s': gone\n", m_name);
    }
    // The weapon is an entity of its own, so it is destroyed outside the guard; zeroing the handle
    // keeps a second call from looking for it again.
    if (GameEntity* weapon = EntityFromHandleValue(m_mountedWeapon)) GameEntity::Destroy(weapon, 0);
    m_mountedWeapon = 0;
    GameEntity::Shutdown();
}

// --- Accessors ---

PObject* VehicleEntity::GetPObject() { return EntityPObjectOf(m_pObject); }
AIObject* VehicleEntity::GetAIObject() { return EntityAIObjectOf(m_aiObject); }

// Answers 1 when the asset is one of three sub-assets of the vehicle's model, and 0 without a
// trigger, definition or model.
int VehicleEntity::UsesAsset(GodID asset) {
    VehicleTrigger* trigger = CreatingTrigger();
    const GodVehicleDef* def = trigger ? trigger->VehicleData() : nullptr;
    const GodClump* model = def ? def->GetModel() : nullptr;
    if (!model) return 0;
    for (int k = 0; k < 3; ++k)
        if (model->GetSubAssetId(k) == asset) return 1;
    return 0;
}

void VehicleEntity::SetSceneValue(int index, int value) {
    // Only the low 16 bits are kept, so 65537 is stored as 1; an index other than 0 or 1 changes
    // nothing.
    auto v = static_cast<std::uint16_t>(value);
    if (index == 0) m_sceneData.zero = v;
    else if (index == 1) m_sceneData.value = v;
}

float VehicleEntity::GetVisionDistance() {
    // Having a target switches to the alert distance, and the multiplier scales either one: 3000
    // at 0.5 gives 1500.
    return (m_ai.GetTarget() ? m_alertVisionDistance : m_visionDistance) * m_visionMultiplier;
}

GameEntity* VehicleEntity::GetNextAIEntity() { return EntityFromHandleValue(m_ai.m_nextAIEntity); }
void VehicleEntity::SetNextAIEntity(GameEntity* entity) { StoreEntityHandle(&m_ai.m_nextAIEntity, entity); }

float VehicleEntity::GetHealthFraction() {
    // The cast comes before the division, so 50 of 200 gives 0.25 and not 0; a maximum of 0 reads
    // as no health.
    return m_maxHitPoints != 0 ? static_cast<float>(m_hitPoints) / static_cast<float>(m_maxHitPoints) : 0.0f;
}

// The sum is capped at the maximum, so 190 plus 25 of 200 stays at 200. There is no lower limit
// here.
void VehicleEntity::AddHitPoints(int points) { m_hitPoints = std::min(m_hitPoints + points, m_maxHitPoints); }

float VehicleEntity::GetArmourFraction() {
    return m_maxArmour != 0 ? static_cast<float>(m_armour) / static_cast<float>(m_maxArmour) : 0.0f;
}

void VehicleEntity::SetWeaponDisabled(int weapon, int on) {
    // Turning away numbers outside the set also keeps the shifts below valid; weapon 2 is bit
    // value 4.
    if (weapon < 0 || weapon >= VehicleWeaponSet::kCount) return;
    if (on)
        m_disabledWeapons |= 1u << weapon;
    else
        m_disabledWeapons &= ~(1u << weapon);
}

int VehicleEntity::SelectWeapon(int weapon) {
    // The number is stored unchecked, since -1 is the value by which the script native stops the
    // fire.
    m_weapons.selected = weapon;
    return 1;
}

GameEntity* VehicleEntity::GetMountedWeapon() { return EntityFromHandleValue(m_mountedWeapon); }

// Null means an empty seat or a driver that isn't a player; DriverOwner accepts any entity that
// can own weapons.
PlayerEntity* VehicleEntity::DriverPlayer() const {
    GameEntity* e = EntityFromHandleValue(m_driver);
    return e ? e->AsPlayerEntity() : nullptr;
}

WeaponOwner* VehicleEntity::DriverOwner() const {
    GameEntity* e = EntityFromHandleValue(m_driver);
    return e ? e->AsWeaponOwner() : nullptr;
}

std::uintptr_t VehicleEntity::PlayCrewSound(int entry) {
    if (entry < 0 || entry >= VehicleSoundSet::kCount || m_sounds.ids[entry].IsNone()) return 0;
    LevelSound& sound = GetLevelSound();
    GameEntity* local = LevelGlobalGet(0);
    // When the local player is the driver the sound is placed on him, otherwise on the vehicle. A
    // result of 0 means nothing was played.
    GameEntity* at = local && DriverOwner() && DriverOwner()->Entity() == local ? local : this;
    return sound.PlaySoundAlias(sound.VoiceManagerOf(at), m_sounds.ids[entry], at, 0, at->GetPosition(), 0, 0);
}

// Works as PlayCrewSound does, but the caller picks the sound within the alias by its index.
std::uintptr_t VehicleEntity::PlayCrewSoundIndexed(int entry, std::uint32_t index) {
    if (entry < 0 || entry >= VehicleSoundSet::kCount || m_sounds.ids[entry].IsNone()) return 0;
    LevelSound& sound = GetLevelSound();
    GameEntity* local = LevelGlobalGet(0);
    GameEntity* at = local && DriverOwner() && DriverOwner()->Entity() == local ? local : this;
    return sound.PlaySoundAliasIndexed(sound.VoiceManagerOf(at), m_sounds.ids[entry], index, at, 0,
                                       at->GetPosition(), 0, 0);
}

// Both handles are zeroed after the stop, so a repeated call, such as the one from Shutdown,
// doesn't stop a voice twice.
void VehicleEntity::StopEngineSounds() {
    LevelSound& sound = GetLevelSound();
    if (m_engineVoice2) sound.StopVoice(m_engineVoice2);
    m_engineVoice2 = 0;
    if (m_engineVoice) sound.StopVoice(m_engineVoice);
    m_engineVoice = 0;
}
