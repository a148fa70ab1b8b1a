/*
 * Collects a puppet's spawn settings from attributes and passes itself to a service installed by
 * the game, which builds the entity. Reading attributes stores values and requests the records
 * they name, while the weapon waits for the start event. CreateEntity then checks the character's
 * models and the free pool room before it calls the service.
 */
#include "levelobjects/gimp_trigger.h"

#include "core/host_log.h"
#include "framework/attribute_packet.h"
#include "framework/flow_events.h"
#include "god/god_database.h"
#include "levelobjects/trigger_attributes.h"
#include "world/animation/anim_system.h"
#include "world/banks/god_character_def.h"
#include "world/entity/entity_pools.h"
#include "world/entity/game_entity.h"
#include "world/entity/game_entity_pool.h"

#include <limits>

namespace {

GimpTriggerServices g_services;

// The puppet's head plays on a controller of this kind.
constexpr int kHeadAnimKind = 0;
constexpr int kNamedObjectType = 46;
constexpr int kScriptClassType = 10;
constexpr int kTaskType = 12;
constexpr int kLastAttribute = 27;

}  // namespace

void SetGimpTriggerServices(const GimpTriggerServices& services) { g_services = services; }
const GimpTriggerServices& GetGimpTriggerServices() { return g_services; }

GimpTrigger::GimpTrigger() {
    m_startSystem.Register(kFlowEventNames[eFlowStartSystem], nullptr);
    m_restartEnd.Register(kFlowEventNames[eFlowRestartSystemEnd], nullptr);
    Link(m_startSystem, nullptr, 0x8000);
    Link(m_restartEnd, nullptr, 0x8000);
}

GimpTrigger::~GimpTrigger() {
    UnlinkAll(m_startSystem);
    UnlinkAll(m_restartEnd);
    m_startSystem.Unregister();
    m_restartEnd.Unregister();
}

void GimpTrigger::HandleAttributes(const AttributePacket& packet) {
    Trigger::HandleAttributes(packet);
    // The keep-loaded mark must be known before the definition is asked for.
    ReadLeadingWords(packet, kClassName, {{3, &m_keepLoaded}, {4, &m_attr4}});
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) ReadAttribute(it);
}

void GimpTrigger::ReadAttribute(const AttributeIterator& it) {
    // The word is read as an integer and as a float before the id decides which one counts, so 4
    // bytes are the least that will do.
    if (it.PayloadSize() < 4 || it.Id() > kLastAttribute) return;
    const auto value = static_cast<std::int32_t>(it.ReadU32());
    const float f = it.ReadFloat();
    switch (it.Id()) {
    case 0:
        m_objectId = AttributeGodID(it);
        RequestAttributeRecord(m_objectId, kNamedObjectType);
        break;
    case 2:
        m_characterDef = AttributeGodID(it);
        if (m_characterDef.IsNone()) break;
        // The keep-loaded mark read ahead by HandleAttributes is used here, on the asset the
        // request returns.
        if (GodAsset* pending = GodAssetRequest(m_characterDef, GodCharacterDef::kType, nullptr, nullptr, nullptr);
            pending && m_keepLoaded)
            pending->referenced = 1;
        break;
    case 5: m_collisionPriority = value; break;
    case 6:
        m_scriptClass = AttributeGodID(it);
        RequestAttributeRecord(m_scriptClass, kScriptClassType);
        break;
    case 7:
        // An empty id keeps the task already set, whereas the object and script class ids are
        // overwritten even by an empty one.
        if (const GodID id = AttributeGodID(it); !id.IsNone()) {
            m_task = id;
            RequestAttributeRecord(id, kTaskType);
        }
        break;
    case 8: m_hitPoints = f; break;
    case 9:
        m_weaponId = AttributeGodID(it);
        // Before the game has started, HandleEvents resolves the weapon later; an id that arrives
        // afterwards is resolved at once.
        if (HasFlag(eFlagGameStarted)) ResolveWeapon();
        break;
    case 10: m_onlyLiveOnce = value; break;
    case 11:
        // A negative limit means unlimited. The count starts full, at the limit.
        m_spawnLimit = value < 0 ? kUnlimited : value;
        m_spawnCount = m_spawnLimit;
        break;
    case 12: m_deletionDelay = f; break;
    case 13: RequestSceneMapValue(AttributeGodID(it), &m_sceneData); break;
    case 14: m_scriptWord = value; break;
    case 15:
        if (const GodID id = AttributeGodID(it); !id.IsNone()) m_splinePathId = id;
        break;
    case 16: m_splineBySpeed = value; break;
    case 17: m_groundMode = value; break;
    case 18: m_hitBySide1 = value; break;
    case 19: m_hitBySide2 = value; break;
    case 20: m_takesBullets = value; break;
    case 21: m_takesExplosions = value; break;
    case 22: m_vehicleName = AttributeGodID(it); break;
    case 23: SetFlag(kFlagCreateWithoutRoom, value != 0); break;
    case 24:
        // Zero sets the flag, and other values leave it alone rather than clear it.
        if (value == 0) SetFlag(kFlagEvictable, true);
        break;
    case 25: SetFlag(kFlagRangeCheck, value != 0); break;
    case 26: m_value26 = f * 100.0f; break;
    case 27: m_attr27 = value; break;
    default: break;  // 1, 3 and 4 are not read here
    }
}

void GimpTrigger::ResolveWeapon() {
    // An index of -1 stands for no weapon definition, also when the service is not installed, and
    // then no assets are requested.
    m_weaponDef = g_services.weaponDefIndex ? g_services.weaponDefIndex(m_weaponId) : -1;
    if (m_weaponDef != -1 && g_services.requestWeaponAssets) g_services.requestWeaponAssets(m_weaponDef);
}

// The start event resolves the weapon id read before it. A restart puts the spawn count back to
// its limit, whatever AdjustSpawnCount made of it.
void GimpTrigger::HandleEvents(const CEventMessage& message) {
    Trigger::HandleEvents(message);
    if (m_startSystem.Is(message))
        ResolveWeapon();
    else if (m_restartEnd.Is(message))
        m_spawnCount = m_spawnLimit;
}

GodCharacterDef* GimpTrigger::CharacterDef() const { return SoldierTrigger::FindCharacterDef(m_characterDef); }

int GimpTrigger::GetSide() const { return SoldierTrigger::SideOf(CharacterDef()); }

// With add at 0, n replaces the count and a negative n means unlimited. Otherwise n is added, and
// an unlimited count stays unlimited.
void GimpTrigger::AdjustSpawnCount(int add, int n) {
    if (!add) {
        m_spawnCount = n >= 0 ? n : kUnlimited;
        return;
    }
    if (m_spawnCount == kUnlimited) return;
    // A count that grows stays below the unlimited value.
    const long long sum = static_cast<long long>(m_spawnCount) + n;
    // The sum is held in 64 bits so that it cannot overflow before it is clamped. A count of 5
    // with n at -2 becomes 3; a sum that reaches kUnlimited becomes one less, as that value would
    // lift the limit.
    m_spawnCount = static_cast<std::int32_t>(sum >= kUnlimited                                   ? kUnlimited - 1
                                             : sum < std::numeric_limits<std::int32_t>::min() ? std::numeric_limits<std::int32_t>::min()
                                                                                                : sum);
}

// Returns the field itself, so a write through the pointer changes the trigger. Indices 0 to 3
// follow attributes 18 to 21: index 2 is the word attribute 20 sets.
std::int32_t* GimpTrigger::DamageWord(int which) {
    std::int32_t* const words[4] = {&m_hitBySide1, &m_hitBySide2, &m_takesBullets, &m_takesExplosions};
    return which >= 0 && which < 4 ? words[which] : nullptr;
}

GameEntity* GimpTrigger::CreateEntity() {
    const GodCharacterDef* def = CharacterDef();
    // Both models must be present; until then the call returns null without a log line.
    if (!def || !def->GetModel0() || !def->GetModel1()) return nullptr;
    // A puppet takes one record from the pool for its size and one head controller, so both need a
    // free place.
    const bool room = GetGameEntityPool(EntityPoolRangeFor(kGimpRecordSize).first).FreeCount() > 0 &&
                      AnimObjectPoolFree(kHeadAnimKind) > 0;
    // Attribute 23 sets this flag, which lets the attempt go on to the service even with the pools
    // full.
    if (!room && !HasFlag(kFlagCreateWithoutRoom)) {
        HostLog("puppet trigger: no free puppet record or head controller; no puppet made\n");
        return nullptr;
    }
    return g_services.createGimp ? g_services.createGimp(this) : nullptr;
}
