/*
 * Collects a vehicle's settings from the level's attributes and creates the entity through makers
 * the game installs. HandleAttributes fills the fields and requests the records they name;
 * CreateEntity later needs the vehicle data and its model, then chooses the vehicle or tank maker
 * by class. For a vehicle under player control, a CreateChild message is posted at the first game
 * start and again whenever a restart ends. The flak trigger reads the same settings, adds its own
 * from a second pass, and has its own maker.
 */
#include "levelobjects/spawning/vehicle_trigger.h"

#include "framework/attribute_packet.h"
#include "framework/flow_events.h"
#include "god/god_database.h"
#include "god/god_named_object.h"
#include "levelobjects/trigger/trigger_attributes.h"
#include "script/vm/script_cell.h"
#include "script/messaging/tavimessman.h"
#include "world/banks/god_clump.h"
#include "world/banks/god_vehicle_def.h"

#include <cmath>

namespace {

// A hook table the game installs once at start-up.
VehicleTriggerServices g_services;

constexpr int kScriptClassType = 10;
constexpr int kTaskType = 12;
// The vehicle binds itself to its name, which only a named-object record
// holds.
constexpr int kNamedObjectType = GodNamedObject::kType;
// Multiplying degrees by pi / 360 gives half the angle in radians: 90 becomes about 0.785, which
// is 45 degrees.
constexpr float kHalfAngle = 3.14159265358979f / 360.0f;

RwV3d VectorOf(const AttributeIterator& it) {
    RwV3d v{0.0f, 0.0f, 0.0f};
    // Three floats take 12 bytes; a shorter payload gives the zero vector instead of a read past
    // its end.
    if (it.PayloadSize() >= 12) it.Read(&v, 12);
    return v;
}

// A limit of -1 keeps the weapon's own; any other is halved.
float HalfLimit(float v) { return v == -1.0f ? -1.0f : v * 0.5f; }

}  // namespace

// The table is copied, so the caller's own need not last. Until this is called the makers are null
// and CreateEntity gives null.
void SetVehicleTriggerServices(const VehicleTriggerServices& services) { g_services = services; }
const VehicleTriggerServices& GetVehicleTriggerServices() { return g_services; }

VehicleTrigger::VehicleTrigger() {
    m_startGame.Register(kFlowEventNames[eFlowStartGame], nullptr);
    m_restartBegin.Register(kFlowEventNames[eFlowRestartSystemBegin], nullptr);
    m_restartEnd.Register(kFlowEventNames[eFlowRestartSystemEnd], nullptr);
    Link(m_startGame, nullptr, 0x8000);
    Link(m_restartBegin, nullptr, 0x8000);
    Link(m_restartEnd, nullptr, 0x8000);
    // Remembers that the game-start link exists, since HandleEvents removes it after its first use
    // and the destructor must know whether it is still there.
    m_startLinked = true;
}

VehicleTrigger::~VehicleTrigger() {
    FreeCreationMessages();
    if (m_startLinked) UnlinkAll(m_startGame);
    UnlinkAll(m_restartBegin);
    UnlinkAll(m_restartEnd);
    m_startGame.Unregister();
    m_restartBegin.Unregister();
    m_restartEnd.Unregister();
}

void VehicleTrigger::FreeCreationMessages() { FreeMessageList(&creationMessages); }

void VehicleTrigger::HandleAttributes(const AttributePacket& packet) {
    Trigger::HandleAttributes(packet);
    // Attribute 4 must be known before the loop, because case 2 looks at preloadModel when it
    // requests the model's record.
    ReadLeadingWords(packet, kClassName, {{4, &preloadModel}, {5, &spareValue5}});
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) ReadAttribute(it);
}

// The first four bytes are read as an integer and as a float, and each case takes one of them or
// reads the payload itself. Shorter payloads are skipped whatever their id.
void VehicleTrigger::ReadAttribute(const AttributeIterator& it) {
    const std::uint32_t size = it.PayloadSize();
    if (size < 4) return;
    const auto value = static_cast<std::int32_t>(it.ReadU32());
    const float f = it.ReadFloat();
    switch (it.Id()) {
    case 0:
        namedObjectId = AttributeGodID(it);
        RequestAttributeRecord(namedObjectId, kNamedObjectType);
        break;
    case 2:
        modelId = AttributeGodID(it);
        if (!modelId.IsNone()) {
            GodAsset* record = GodAssetRequest(modelId, kVehicleDataType, nullptr, nullptr, nullptr);
            // The request may give no record, so the result is tested before it is marked as
            // referenced.
            if (record && preloadModel) record->referenced = 1;
        }
        break;
    case 3: destructionId = value; break;
    case 6: vehicleClass = value; break;
    case 7: controlMode = value; break;
    case 8: mass = value; break;
    case 9: power = value; break;
    case 10: topSpeed = f; break;
    case 11: riderCount = value; break;
    case 12: physicsMode = value; break;
    case 13:
        scriptClassAssetId = AttributeGodID(it);
        RequestAttributeRecord(scriptClassAssetId, kScriptClassType);
        break;
    case 14:
        taskAssetId = AttributeGodID(it);
        RequestAttributeRecord(taskAssetId, kTaskType);
        break;
    case 15:
        deathTaskAssetId = AttributeGodID(it);
        RequestAttributeRecord(deathTaskAssetId, kTaskType);
        break;
    case 16:
        ReplaceMessageList(it, &creationMessages);
        break;
    case 17: {
        const GodID id = AttributeGodID(it);
        // Only an id with both halves 0 is ignored; the earlier path then stays.
        if (id.first != 0 || id.second != 0) defaultPathId = id;
        break;
    }
    case 18:
        // The cosine is of half the angle, so 90 gives the cosine of 45 degrees, about 0.707,
        // while hfovDegrees keeps the full 90.
        hfovCos = std::cos(f * kHalfAngle);
        hfovDegrees = f;
        break;
    case 19: vfovCos = std::cos(f * kHalfAngle); break;
    // Stored at a hundred times the level's number, as are the three distances below: 25 becomes
    // 2500.
    case 20: visionDistance = f * 100.0f; break;
    case 21: alertDistance = f * 100.0f; break;
    case 22: rangeFactor = f; break;
    case 23: aiRangeFar = f * 100.0f; break;
    case 24: aiRangeNear = f * 100.0f; break;
    case 25: hitPoints = value; break;
    case 26: armour = value; break;
    case 27: weaponDamage[0] = value; break;
    case 28:
        weaponSpare[0] = value;
        // One attribute serves the whole array, so the other three entries are cleared with it.
        weaponSpare[1] = weaponSpare[2] = weaponSpare[3] = 0;
        break;
    case 29: weaponRate[0] = value; break;
    case 30: weaponDamage[1] = value; break;
    case 31: weaponRate[1] = value; break;
    case 32: weaponDamage[2] = value; break;
    case 33: weaponRate[2] = value; break;
    case 34: weaponDamage[3] = value; break;
    case 35: weaponRate[3] = value; break;
    case 36: regeneration = f; break;
    // Half the full spread is kept: 10 becomes 5.
    case 37: spreadYaw = f * 0.5f; break;
    case 38: spreadPitch = f * 0.5f; break;
    case 39:
    case 40:
    case 41:
    case 42: damageScale[it.Id() - 39] = f; break;
    case 43: seatOffset = VectorOf(it); break;
    // Ids 39 to 42 become entries 0 to 3, so attribute 41 sets entry 2, the rear.
    case 44: turretSeatRadius = f; break;
    case 45: gunFlag = value; break;
    case 46: turretTurnSpeed = f; break;
    case 47: turretArc = f; break;
    case 48: spareValue48 = value; break;
    case 49: seatValue = value; break;
    case 50:
        // Zero leaves the flag as it is; it does not clear it.
        if (value != 0) SetFlag(kFlagMayEvict, true);
        break;
    case 51:
        // The sense is the reverse of attribute 50: here zero sets the flag, and other values
        // leave it.
        if (value == 0) SetFlag(kFlagEvictable, true);
        break;
    case 52: hasMountedWeapon = value; break;
    case 53: mountedWeaponKind = value; break;
    case 54: mountedWeaponAttach = value; break;
    case 55: mountedKeepCrosshair = value; break;
    case 56: mountedWeaponAmmo = value; break;
    // A bit mask, read by the three MayUseWeapon methods: 5 admits players and others but not side
    // 1.
    case 57: mountedWeaponUsers = static_cast<std::uint32_t>(value); break;
    case 58:
        mountedWeaponScriptId = AttributeGodID(it);
        RequestAttributeRecord(mountedWeaponScriptId, kScriptClassType);
        break;
    case 59: mountedShowWeapon = value; break;
    case 60: mountedShowMount = value; break;
    case 61: mountedShowShield = value; break;
    // A limit of 60 is stored as 30, while -1 passes through unchanged.
    case 62: mountedPitchLimit = HalfLimit(f); break;
    case 63: mountedYawLimit = HalfLimit(f); break;
    case 64: mountedReloadAmmo = value; break;
    case 65: mountedTurnRate = f; break;
    case 66: mountedZoomTurnRate = f; break;
    default: break;  // 1, 4, 5 and others are not read here
    }
}

// Gives null for a none id, for a record that is not found and for one of another type, so the
// cast is made only on vehicle data.
GodVehicleDef* VehicleTrigger::VehicleData() const {
    GodAsset* asset = modelId.IsNone() ? nullptr : GodAssetFind(modelId);
    return asset && asset->GetType() == GodVehicleDef::kType ? static_cast<GodVehicleDef*>(asset) : nullptr;
}

GodAsset* VehicleTrigger::PrimaryRecord() const {
    const GodVehicleDef* def = VehicleData();
    return def ? def->GetModel() : nullptr;
}

GameEntity* VehicleTrigger::CreateEntity() {
    // Both the vehicle data and its model must be there before a maker is called.
    if (!PrimaryRecord()) return nullptr;
    switch (vehicleClass) {
    case 0: return g_services.createVehicle ? g_services.createVehicle(this) : nullptr;
    case 1: return g_services.createTank ? g_services.createTank(this) : nullptr;
    // A trigger whose class was never read still has -1 and ends here, with no entity.
    default: return nullptr;
    }
}

// Does nothing unless the control mode is 2 and the trigger has an AI object, which is the
// message's sender.
void VehicleTrigger::PostChildRequest() {
    if (controlMode != eControlPlayer) return;
    AIObject* ai = GetAIObject();
    if (!ai) return;
    const ScriptCell arg = 0;
    tavimessman::PostMessage("CreateChild", ai, nullptr, nullptr, &arg, 1, true, false);
}

void VehicleTrigger::HandleEvents(const CEventMessage& message) {
    Trigger::HandleEvents(message);
    if (m_startGame.Is(message)) {
        PostChildRequest();
        // Game start is answered once. Clearing the flag afterwards keeps the destructor from
        // undoing the link a second time; the restart events stay linked, so every restart's end
        // posts again.
        if (m_startLinked) UnlinkAll(m_startGame);
        m_startLinked = false;
    } else if (m_restartEnd.Is(message)) {
        PostChildRequest();
    }
}

void VehicleTrigger::SendCreationMessages(AIObject* aiObject) const {
    // The cast is there because this method is const while the trigger itself is passed as the
    // sender.
    if (aiObject) SendMessageList(const_cast<VehicleTrigger*>(this), creationMessages, nullptr, aiObject);
}

// --- Anti-aircraft gun ---

void FlakTrigger::HandleAttributes(const AttributePacket& packet) {
    // The base pass reads the attributes under VehicleTrigger's class name and the loop below
    // those under FlakTrigger's, so ids 0 to 3 mean different settings in the two passes.
    VehicleTrigger::HandleAttributes(packet);
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        if (it.PayloadSize() < 4) continue;
        const auto value = static_cast<std::int32_t>(it.ReadU32());
        switch (it.Id()) {
        // Half the arc is kept: a level value of 360 gives 180, the same as the default.
        case 0: gunArc = it.ReadFloat() * 0.5f; break;
        case 1: gunnerRequired = value; break;
        case 2: loaderRequired = value; break;
        case 3: reserveRequired = value; break;
        default: break;
        }
    }
}

// Stricter than the base method, since the primary record must also be a clump. The vehicle class
// plays no part in the choice of maker here.
GameEntity* FlakTrigger::CreateEntity() {
    GodAsset* primary = PrimaryRecord();
    if (!primary || primary->GetType() != GodClump::kType) return nullptr;
    return GetVehicleTriggerServices().createFlak ? GetVehicleTriggerServices().createFlak(this) : nullptr;
}
