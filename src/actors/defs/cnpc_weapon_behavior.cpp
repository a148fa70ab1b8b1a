/*
 * Fills one record of the NPC weapon table from level attributes and marks that record as in use
 * when the system-start event arrives. HandleAttributes finds the record through defIndex and
 * writes its fields from a table, apart from one attribute that sets two fields. HandleEvents
 * later uses the same defIndex, so the index has to be set before the event for the record to be
 * marked.
 */
#include "actors/defs/cnpc_weapon_behavior.h"

#include "actors/defs/npc_weapon_defs.h"
#include "core/host_log.h"
#include "framework/flow_events.h"
#include "levelobjects/trigger/payload_words.h"
#include "actors/defs/weapon_def_attributes.h"

#include <cstddef>
#include <iterator>

namespace {

#define F(field) static_cast<std::uint32_t>(offsetof(NPCWeaponDef, field))

// Each row gives the attribute number, the kind of value, the target offset and a number passed
// along with them. The explosion values are not in index order: 39 fills explosionValues[2] and 40
// fills explosionValues[1], while 70 to 75 run straight through indices 5 to 10.
const WeaponAttr kAttrs[] = {
    {1, eAttrGodID, F(weaponDataId), 1},
    {2, eAttrInt, F(boltAction), 1},
    {3, eAttrFloat, F(muzzleOffset.x), 1},
    {4, eAttrFloat, F(muzzleOffset.y), 1},
    {5, eAttrFloat, F(muzzleOffset.z), 1},
    {6, eAttrInt, F(hasMuzzleFlash), 1},
    {7, eAttrNumber, F(muzzleFlashParticle), 1},
    {8, eAttrInt, F(holderValue), 1},
    {9, eAttrGodID, F(spareAssetId), 1},
    {10, eAttrInt, F(trail[0].enabled), 1},
    {11, eAttrNumber, F(trail[0].particle), 1},
    {12, eAttrInt, F(trail[0].repeat), 1},
    {13, eAttrFloat, F(trail[0].delay), 60},
    {14, eAttrFloat, F(trail[0].value), 1},
    {15, eAttrInt, F(trail[0].attach), 1},
    {16, eAttrInt, F(trail[1].enabled), 1},
    {17, eAttrNumber, F(trail[1].particle), 1},
    {18, eAttrInt, F(trail[1].repeat), 1},
    {19, eAttrFloat, F(trail[1].delay), 60},
    {20, eAttrFloat, F(trail[1].value), 1},
    {21, eAttrInt, F(trail[1].attach), 1},
    {22, eAttrInt, F(fireSoundLoops), 1},
    {23, eAttrGodID, F(fireSoundId), 1},
    {24, eAttrGodID, F(fireEndSoundId), 1},
    {25, eAttrFloat, F(projectileSpeed), 1},
    {26, eAttrIntToFloat, F(projectile.damage), 1},
    {27, eAttrFloat, F(projectile.blastDamage), 1},
    // 28 below: it also sets the projectile kind.
    {29, eAttrGodID, F(projectileModelId), 1},
    {30, eAttrInt, F(clipSize), 1},
    {31, eAttrInt, F(spareValue), 1},
    {32, eAttrFloat, F(projectile.gravity), -1},
    {33, eAttrFloat, F(projectile.restitution), 1},
    {34, eAttrFloat, F(projectile.friction), 1},
    {35, eAttrFloat, F(projectile.fuseTime), 60},
    {36, eAttrFloat, F(projectile.explosionValues[4]), 100},
    {37, eAttrFloat, F(projectile.blastRadius), 100},
    {38, eAttrFloat, F(projectile.explosionValues[0]), 100},
    {39, eAttrFloat, F(projectile.explosionValues[2]), 1},
    {40, eAttrFloat, F(projectile.explosionValues[1]), 100},
    {41, eAttrFloat, F(projectile.explosionValues[3]), 1},
    {42, eAttrInt, F(automatic), 1},
    {43, eAttrFloat, F(shotInterval), 60},
    {44, eAttrFloat, F(burstPauseMin), 60},
    {45, eAttrFloat, F(burstPauseMax), 60},
    {46, eAttrInt, F(shotsMin), 1},
    {47, eAttrInt, F(shotsMax), 1},
    {48, eAttrInt, F(burstsMin), 1},
    {49, eAttrInt, F(burstsMax), 1},
    {50, eAttrInt, F(shotsAdjust[0]), 1},
    {51, eAttrInt, F(shotsAdjust[1]), 1},
    {52, eAttrInt, F(shotsAdjust[2]), 1},
    {53, eAttrInt, F(burstsAdjust[0]), 1},
    {54, eAttrInt, F(burstsAdjust[1]), 1},
    {55, eAttrInt, F(burstsAdjust[2]), 1},
    {56, eAttrFloat, F(pauseAdjust[0]), 60},
    {57, eAttrFloat, F(pauseAdjust[1]), 60},
    {58, eAttrFloat, F(pauseAdjust[2]), 60},
    {59, eAttrFloat, F(aimSettleTime), 60},
    {60, eAttrFloat, F(aimRiseRate), 1},
    {61, eAttrFloat, F(aimFallRate), -1},
    {62, eAttrFloat, F(standMeleeRange), 100},
    {63, eAttrFloat, F(lungeMeleeRange), 100},
    {64, eAttrFloat, F(runMeleeRange), 100},
    {65, eAttrUIntToFloat, F(damage), 1},
    {66, eAttrUIntToFloat, F(secondDamage), 1},
    {67, eAttrFloat, F(tooCloseRange), 100},
    {68, eAttrFloat, F(minMediumRange), 100},
    {69, eAttrFloat, F(minLongRange), 100},
    {70, eAttrFloat, F(projectile.explosionValues[5]), 100},
    {71, eAttrFloat, F(projectile.explosionValues[6]), 1},
    {72, eAttrFloat, F(projectile.explosionValues[7]), 1},
    {73, eAttrFloat, F(projectile.explosionValues[8]), 1},
    {74, eAttrFloat, F(projectile.explosionValues[9]), 100},
    {75, eAttrFloat, F(projectile.explosionValues[10]), 1},
};

#undef F

}  // namespace

// Only an answer of 1 from Link counts as linked; otherwise HandleEvents does nothing and the
// record is not marked in use from here.
CNPCWeaponBehavior::CNPCWeaponBehavior() {
    m_startSystem.Register(kFlowEventNames[eFlowStartSystem], nullptr);
    m_linked = Link(m_startSystem) == 1;
}

// The link may already be gone after the event, but the registration is still held and is released
// in both cases.
CNPCWeaponBehavior::~CNPCWeaponBehavior() {
    if (m_linked) UnlinkAll(m_startSystem);
    m_startSystem.Unregister();
}

// Marks the record on the first system-start message. The link is dropped even when defIndex has
// no record, so an index that arrives later is not marked by this object.
void CNPCWeaponBehavior::HandleEvents(const CEventMessage& message) {
    if (!m_linked || !m_startSystem.Is(message)) return;
    if (NPCWeaponDef* def = GetNPCWeaponDef(defIndex)) {
        def->SetInUse();
        HostLog("weapons: NPC weapon %d in use: damage %.0f, speed %.1f, clip %d\n", static_cast<int>(defIndex),
                static_cast<double>(def->projectile.damage), static_cast<double>(def->projectileSpeed), def->clipSize);
    }
    UnlinkAll(m_startSystem);
    m_linked = false;
}

// Finds the index in a first pass so that attribute 0 may stand anywhere in the packet, then
// applies the values in a second. The index is used as it comes: 1 means record 1 here, whereas a
// player weapon type of 1 means record 0. An index without a record ends the method before any
// write.
void CNPCWeaponBehavior::HandleAttributes(const AttributePacket& packet) {
    CBehavior::HandleAttributes(packet);
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next())
        if (it.Id() == 0 && it.PayloadSize() >= 4) defIndex = IntAt(it.Payload());
    NPCWeaponDef* def = GetNPCWeaponDef(defIndex);
    if (!def) return;
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        const std::uint32_t id = it.Id();
        // Handled apart from the table because a row fills a single field and this value sets two.
        // A payload of 1 stores 1 and makes the projectile kind 3; a payload of 0 stores 0 and
        // puts the kind back to 0.
        if (id == 28) {
            if (it.PayloadSize() < 4) continue;
            def->firesProjectileModel = IntAt(it.Payload());
            def->projectile.kind = def->firesProjectileModel ? 3 : 0;
            continue;
        }
        if (const WeaponAttr* a = FindWeaponAttr(kAttrs, std::size(kAttrs), id))
            ApplyWeaponAttr(*a, def, eWeaponTableNPC, it.Payload(), it.PayloadSize());
    }
}
