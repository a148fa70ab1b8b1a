/*
 * Turns a level's attributes into the settings of a soldier and asks an installed hook to make
 * one. HandleAttributes fills the fields and requests the records they name; the start-system
 * event then turns the weapon ids into definition indices. CreateSoldier needs the character
 * definition and both its models, then room for another soldier, before it calls the hook. The
 * spawn count starts at the spawn limit and is refilled when a restart ends. The hook table is one
 * for all triggers, and an entry may be null, so each is tested before it is called.
 */
#include "levelobjects/spawning/soldier_trigger.h"
#include "levelobjects/level/level_object_variants.h"

#include "framework/attribute_packet.h"
#include "framework/flow_events.h"
#include "god/god_database.h"
#include "god/god_value.h"
#include "levelobjects/trigger/trigger_attributes.h"
#include "world/animation/anim_system.h"
#include "world/banks/god_character_def.h"
#include "world/entity/entity_list.h"
#include "world/entity/game_entity.h"
#include "world/proximity/proximity.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>

namespace {

// A hook table the game installs once at start-up.
SoldierTriggerServices g_services;

constexpr int kCharacterAnimKind = 2;
constexpr int kNamedObjectType = 46;
constexpr int kScriptClassType = 10;
constexpr int kTaskType = 12;
constexpr int kNumberType = 1;
constexpr int kWeaponDataType = 26;

// A number asset's 16-bit value into the scene data.
int SceneValueArrived(GodAsset* record, void* user1, void*) {
    // When GodAsValue gives null, the value already in the scene data stays.
    if (const GodValue* number = GodAsValue(record))
        static_cast<SceneMapData*>(user1)->value = static_cast<std::uint16_t>(number->value);
    return 0;
}

}  // namespace

// The data pointer travels with the request and is written by SceneValueArrived, so it must stay
// valid until that callback has run. A none id requests nothing and leaves the value as it was.
void RequestSceneMapValue(GodID id, SceneMapData* data) {
    if (!id.IsNone()) GodAssetRequest(id, kNumberType, SceneValueArrived, data, nullptr);
}

void SetSoldierTriggerServices(const SoldierTriggerServices& services) { g_services = services; }
const SoldierTriggerServices& GetSoldierTriggerServices() { return g_services; }

// Each event is registered under its flow name before it is linked; HandleEvents then tells the
// two apart through these same members.
SoldierTrigger::SoldierTrigger() {
    m_startSystem.Register(kFlowEventNames[eFlowStartSystem], nullptr);
    m_restartEndEvent.Register(kFlowEventNames[eFlowRestartSystemEnd], nullptr);
    Link(m_startSystem, nullptr, 0x8000);
    Link(m_restartEndEvent, nullptr, 0x8000);
}

// The links are undone before the events are unregistered, the reverse of the constructor's order.
SoldierTrigger::~SoldierTrigger() {
    FreeCreationMessages();
    UnlinkAll(m_startSystem);
    UnlinkAll(m_restartEndEvent);
    m_startSystem.Unregister();
    m_restartEndEvent.Unregister();
}

void SoldierTrigger::FreeCreationMessages() { FreeMessageList(&m_creationMessages); }

void SoldierTrigger::HandleAttributes(const AttributePacket& packet) {
    Trigger::HandleAttributes(packet);
    // Attributes 4 and 5 are read ahead of the loop because case 3 consults m_keepLoaded when it
    // requests the character definition; in packet order the 3 could come before the 4.
    ReadLeadingWords(packet, kClassName, {{4, &m_keepLoaded}, {5, &m_attr5}});
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) ReadAttribute(it);
}

// Reads the first four bytes both as an integer and as a float, and each case takes the view it
// needs. A payload under four bytes is skipped whatever its id, so neither read runs past the end.
void SoldierTrigger::ReadAttribute(const AttributeIterator& it) {
    const std::uint32_t size = it.PayloadSize();
    if (size < 4) return;
    const auto value = static_cast<std::int32_t>(it.ReadU32());
    const float f = it.ReadFloat();
    switch (it.Id()) {
    case 0:
        m_objectId = AttributeGodID(it);
        if (m_objectId.first != 0) RequestAttributeRecord(m_objectId, kNamedObjectType);
        break;
    case 1: {
        // The text ends at its terminator, the payload or 31 characters.
        const auto* text = reinterpret_cast<const char*>(it.Payload());
        std::size_t n = 0;
        while (n < size && n < kNameLength - 1 && text[n] != '\0') ++n;
        // n is at most kNameLength - 1 here, so the terminator fits in the array: a text of 40
        // characters keeps its first 31.
        std::memcpy(m_name, text, n);
        m_name[n] = '\0';
        break;
    }
    case 3:
        m_characterDef = AttributeGodID(it);
        if (m_characterDef.first != 0 && m_characterDef.second != 0) {
            GodAsset* pending = GodAssetRequest(m_characterDef, GodCharacterDef::kType, nullptr, nullptr, nullptr);
            if (pending && m_keepLoaded) pending->referenced = 1;
        }
        break;
    case 6: m_collisionPriority = value; break;
    case 7:
        m_scriptClass = AttributeGodID(it);
        RequestAttributeRecord(m_scriptClass, kScriptClassType);
        break;
    case 8: {
        const GodID id = AttributeGodID(it);
        // An id whose first half is 0 leaves the earlier task in place.
        if (id.first != 0) {
            m_task = id;
            RequestAttributeRecord(id, kTaskType);
        }
        break;
    }
    case 9: m_startMode = value; break;
    case 10:
        ReplaceMessageList(it, &m_creationMessages);
        break;
    case 11: m_poolId = value; break;
    case 12: m_onlyLiveOnce = value; break;
    case 13:
        // Any negative limit becomes kUnlimited, so -5 means no limit, while 3 stays 3. The count
        // starts full.
        m_spawnLimit = value < 0 ? kUnlimited : value;
        m_spawnCount = m_spawnLimit;
        break;
    case 14: m_deletionDelay = f; break;
    case 15: {
        const GodID id = AttributeGodID(it);
        if (!id.IsNone()) m_followObject = id;
        break;
    }
    // The factor is pi / 360: it halves the full viewing angle and turns degrees into radians in
    // one step. An angle of 120 gives the cosine of 60 degrees, 0.5.
    case 16: m_horizontalViewCos = std::cos(f * 0.008726646f); break;
    case 17: m_verticalViewCos = std::cos(f * 0.008726646f); break;
    // Distances are stored at a hundred times the level's number: 70 becomes 7000.
    case 18: m_visionDistance = f * 100.0f; break;
    case 19: m_alertVisionDistance = f * 100.0f; break;
    case 20: m_rangeFactor = f; break;
    case 21: m_hearingDistance = f * 100.0f; break;
    case 22: m_hitPoints = value; break;
    // Half the full spread is kept: 30 becomes 15.
    case 23: m_spreadYaw = f / 2.0f; break;
    case 24: m_spreadPitch = f / 2.0f; break;
    case 25: RequestSceneMapValue(AttributeGodID(it), &m_sceneData); break;
    case 26:
    case 27:
    case 28: {
        MessageList* list = nullptr;
        if (ReadMessageList(it.Payload(), size, &list) && list) {
            // Only the first index is kept, which is why the list can be freed at once. A list
            // that begins with its end marker gives -1; ids 26 to 28 go to slots 0 to 2.
            const std::uint16_t index = list->messages[0];
            m_sceneMessages[it.Id() - 26] = index == kMessageListEnd ? -1 : static_cast<std::int16_t>(index);
            ProximityMessageListFree(list);
        }
        break;
    }
    case 29: SetFlag(kFlagPlacementMayFail, value != 0); break;
    case 30:
        // The sense is turned round: zero sets the flag, and any other value leaves it as it is.
        if (value == 0) SetFlag(kFlagSoldiersEvictable, true);
        break;
    case 31: SetFlag(kFlagAttr31, value != 0); break;
    case 32: m_value32 = f * 100.0f; break;
    case 37: m_vehicleName = AttributeGodID(it); break;
    case 38:
    case 39: {
        GodID& id = it.Id() == 38 ? m_weaponId : m_grenadeId;
        std::int32_t& def = it.Id() == 38 ? m_weaponDef : m_grenadeDef;
        id = AttributeGodID(it);
        // Asked for now, the weapon data comes with the level's records; a
        // request first made at the start would wait for a stream already read.
        if (!HasFlag(eFlagGameStarted) && !id.IsNone() && !(id.first == 0xFFFFFFFFu && id.second == 0xFFFFFFFFu))
            GodAssetRequest(id, kWeaponDataType, nullptr, nullptr, nullptr);
        // With the game already started, the index is looked up here instead of being left to
        // ResolveWeapons.
        if (HasFlag(eFlagGameStarted) && g_services.weaponDefIndex) {
            def = g_services.weaponDefIndex(id);
            if (def >= 0 && g_services.requestWeaponAssets) g_services.requestWeaponAssets(def);
        }
        break;
    }
    case 40: m_attr40 = value; break;
    case 41: m_grenadeMode = value; break;
    case 42: m_dropPickupType = DropTypeOf(value); break;
    case 43: m_dropPickupCount = value; break;
    case 44: m_attr44 = f; break;
    default: break;  // 2 and 33-36 are not read
    }
}

// Runs on the start-system event, when the ids from attributes 38 and 39 have been read. A
// negative index requests no assets; without the lookup hook both indices keep their values.
void SoldierTrigger::ResolveWeapons() {
    if (!g_services.weaponDefIndex) return;
    m_weaponDef = g_services.weaponDefIndex(m_weaponId);
    m_grenadeDef = g_services.weaponDefIndex(m_grenadeId);
    for (int def : {m_weaponDef, m_grenadeDef})
        if (def >= 0 && g_services.requestWeaponAssets) g_services.requestWeaponAssets(def);
}

void SoldierTrigger::HandleEvents(const CEventMessage& message) {
    Trigger::HandleEvents(message);
    if (m_startSystem.Is(message))
        ResolveWeapons();
    else if (m_restartEndEvent.Is(message))
        m_spawnCount = m_spawnLimit;
}

// The type is checked before the cast, so an id that names another kind of record gives null, just
// like one that is not found.
GodCharacterDef* SoldierTrigger::FindCharacterDef(GodID id) {
    GodAsset* asset = GodAssetFind(id);
    if (!asset || asset->GetType() != GodCharacterDef::kType) return nullptr;
    return static_cast<GodCharacterDef*>(asset);
}

GodCharacterDef* SoldierTrigger::CharacterDef() const { return FindCharacterDef(m_characterDef); }

int SoldierTrigger::CharacterKind(const GodCharacterDef* def) { return def ? static_cast<int>(def->values[0]) : -1; }

int SoldierTrigger::GetSide() const { return SideOf(CharacterDef()); }

// The numbers of kind and side are not the same: kind 0 is side 2, kind 1 is side 1. A missing
// definition has kind -1 and so ends at side 0.
int SoldierTrigger::SideOf(const GodCharacterDef* def) {
    switch (CharacterKind(def)) {
    case 0:
    case 2: return 2;
    case 1:
    case 3: return 1;
    case 4: return 4;
    default: return 0;
    }
}

// With add set, n is added and may be negative: a count of 3 and n of -1 leave 2. Otherwise n
// replaces the count, and a negative n means unlimited.
void SoldierTrigger::AdjustSpawnCount(int add, int n) {
    if (add) {
        // The unlimited marker must not be added to, or it would turn into an ordinary count.
        if (m_spawnCount == kUnlimited) return;
        // The sum saturates at the ends of the range.
        const long long sum = static_cast<long long>(m_spawnCount) + n;
        m_spawnCount = static_cast<std::int32_t>(
            sum > std::numeric_limits<std::int32_t>::max()   ? std::numeric_limits<std::int32_t>::max()
            : sum < std::numeric_limits<std::int32_t>::min() ? std::numeric_limits<std::int32_t>::min()
                                                              : sum);
    } else {
        m_spawnCount = n >= 0 ? n : kUnlimited;
    }
}

GameEntity* SoldierTrigger::CreateSoldier() {
    const GodCharacterDef* def = CharacterDef();
    if (!def || !def->GetModel0() || !def->GetModel1()) return nullptr;
    if (const LevelObjectVariants& v = GetLevelObjectVariants(); v.soldierBudget) {
        // Where this hook is set, it replaces the pool check below altogether. A budget of 0
        // refuses the soldier unless the trigger may evict.
        if (v.soldierBudget() == 0 && !HasFlag(eFlagMayEvict)) return nullptr;
    } else if (AnimObjectPoolFree(kCharacterAnimKind) < 1) {
        // Room is made by the first dead networked soldier of lists 9 and 10.
        for (int list : {9, 10}) {
            for (GameEntity* e = GetEntityList(list).head; e; e = e->m_next) {
                if (e->AsNetSoldierEntity() && e->GetHitPoints() < 1) {
                    // The walk stops right after the destruction, because m_next must not be read
                    // from a destroyed entity. At most one body goes per list, and list 10 is
                    // searched only if list 9 freed no place.
                    GameEntity::Destroy(e, 0);
                    break;
                }
            }
            if (AnimObjectPoolFree(kCharacterAnimKind) > 0) break;
        }
        // There may have been no dead soldier to remove, so the pool is asked once more.
        if (AnimObjectPoolFree(kCharacterAnimKind) < 1) return nullptr;
    }
    return g_services.createSoldier ? g_services.createSoldier(this) : nullptr;
}

void SoldierTrigger::SendCreationMessages(AIObject* soldierAI) {
    if (soldierAI) SendMessageList(this, m_creationMessages, nullptr, soldierAI);
}
