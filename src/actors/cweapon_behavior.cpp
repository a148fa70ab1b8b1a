/*
 * Fills one record of the player weapon table from the attributes in level data, using a table
 * that ties each attribute number to a field of the record. HandleAttributes picks the record and
 * writes its fields, while HandleEvents waits for the start-game event and notes it once. The two
 * meet in defIndex and started: before the start a value goes only into the record, and after it
 * UpdateHeldWeapons also copies six of the view offsets into weapons that players already hold. A
 * derived definition runs this HandleAttributes first, because that settles which record its own
 * section fills.
 */
#include "actors/cweapon_behavior.h"

#include "actors/player_entity.h"
#include "actors/player_weapon.h"
#include "actors/player_weapon_defs.h"
#include "core/host_log.h"
#include "framework/flow_events.h"
#include "levelobjects/payload_words.h"
#include "world/entity/level_globals.h"
#include "actors/weapon_def_attributes.h"

#include <cstddef>
#include <iterator>

namespace {

// The level's players 0 to 3 may hold the weapons a definition changes.
constexpr int kHeldPlayers = 4;

// Turns a field path such as trail[1].delay into its byte offset within PlayerWeaponDef, so a row
// can name its target before any record is known. Renaming a field breaks the build here rather
// than moving the value elsewhere.
#define F(field) static_cast<std::uint32_t>(offsetof(PlayerWeaponDef, field))

// A row holds the attribute number, the kind of value, the offset of its field and a number handed
// on with them, such as 60 for fireInterval. Attribute 0 has no row because HandleAttributes reads
// it itself. Fields with an index repeat at a fixed step: the recoil and spread block starts at 99
// and moves on by 18, so spreadMax is 100, 118 and 136 for indices 0, 1 and 2, while the view
// offsets step by 5 from 82 and the zoom values by 10 from 154.
const WeaponAttr kAttrs[] = {
    {1, eAttrGodID, F(weaponAssetId), 1},
    {2, eAttrTanHalf, F(zoomFovTan), 1},
    {3, eAttrFloat, F(viewValue), 1},
    {4, eAttrFloat, F(muzzleSpeed), 1},
    {5, eAttrFloat, F(fireInterval), 60},
    {6, eAttrInt, F(damage), 1},
    {7, eAttrFloat, F(blastDamage), 1},
    {8, eAttrFloat, F(gravity), 1},
    {9, eAttrInt, F(fireMode), 1},
    {10, eAttrInt, F(secondFunction), 1},
    {11, eAttrFloat, F(meleeDamage), 1},
    {12, eAttrFloat, F(meleeRange), 100},
    {13, eAttrBool, F(zoomFlag), 1},
    {14, eAttrFloat, F(blastParamsB[1]), 1},
    {15, eAttrInt, F(spareValue), 1},
    {16, eAttrBool, F(hasStanceAnchors), 1},
    {17, eAttrVec3, F(viewVectorA), 1},
    {18, eAttrBool, F(alwaysFlash), 1},
    {19, eAttrVec3, F(viewVectorB), 1},
    {21, eAttrFloat, F(flashTwist), 1},
    {22, eAttrFloat, F(flashScaleRange), 1},
    {23, eAttrInt, F(trail[0].enabled), 1},
    {24, eAttrNumber, F(trail[0].particle), 1},
    {25, eAttrInt, F(trail[0].repeat), 1},
    {26, eAttrFloat, F(trail[0].delay), 60},
    {27, eAttrFloat, F(trail[0].value), 1},
    {28, eAttrInt, F(trail[0].attach), 1},
    {29, eAttrInt, F(trail[1].enabled), 1},
    {30, eAttrNumber, F(trail[1].particle), 1},
    {31, eAttrInt, F(trail[1].repeat), 1},
    {32, eAttrFloat, F(trail[1].delay), 60},
    {33, eAttrFloat, F(trail[1].value), 1},
    {34, eAttrInt, F(trail[1].attach), 1},
    {35, eAttrInt, F(fireSoundLoops), 1},
    {36, eAttrGodID, F(fireSoundId), 1},
    {37, eAttrGodID, F(fireEndSoundId), 1},
    {38, eAttrAnim, F(fireAnim), 1},
    {39, eAttrAnim, F(reloadAnim), 1},
    {40, eAttrAnim, F(holsterAnim), 1},
    {41, eAttrAnim, F(drawAnim), 1},
    {42, eAttrAnim, F(idleAnim), 1},
    {43, eAttrAnim, F(crawlAnim), 1},
    {44, eAttrAnim, F(crawlBackAnim), 1},
    {45, eAttrAnim, F(crawlStopAnim), 1},
    {46, eAttrAnim, F(crawlStartAnim), 1},
    {47, eAttrAnim, F(toCrouchAnimB), 1},
    {48, eAttrAnim, F(toProneAnimB), 1},
    {49, eAttrAnim, F(toCrouchAnim), 1},
    {50, eAttrAnim, F(toStandAnim), 1},
    {51, eAttrAnim, F(toProneAnim), 1},
    {52, eAttrAnim, F(toStandAnimB), 1},
    {53, eAttrAnim, F(altModeOnAnim), 1},
    {54, eAttrAnim, F(altModeOffAnim), 1},
    {55, eAttrAnim, F(altIdleAnim), 1},
    {56, eAttrAnim, F(altFireAnim), 1},
    {57, eAttrAnim, F(altReloadAnim), 1},
    {58, eAttrAnim, F(meleeAnim), 1},
    {59, eAttrAnim, F(deathAnim), 1},
    {60, eAttrInt, F(reloadsSingly), 1},
    {61, eAttrAnim, F(reloadStartAnim), 1},
    {62, eAttrAnim, F(reloadInsertAnim), 1},
    {63, eAttrAnim, F(reloadEndAnim), 1},
    {64, eAttrInt, F(hasZoomFireAnim), 1},
    {65, eAttrAnim, F(zoomFireAnim), 1},
    {66, eAttrInt, F(clipSize), 1},
    {67, eAttrInt, F(usesAmmo), 1},
    {68, eAttrInt, F(tracerStyleB.colour), 1},
    {69, eAttrInt, F(tracerStyleB.colour2), 1},
    {70, eAttrTrunc, F(tracerStyleB.widthScale), 1},
    {71, eAttrTrunc, F(tracerStyleB.heightScale), 1},
    {72, eAttrTrunc, F(tracerStyleB.lengthMin), 1},
    {73, eAttrTrunc, F(tracerStyleB.lengthRange), 1},
    {74, eAttrTrunc, F(tracerStyleB.fadeDistance), 1},
    {75, eAttrInt, F(tracerStyle.colour), 1},
    {76, eAttrInt, F(tracerStyle.colour2), 1},
    {77, eAttrTrunc, F(tracerStyle.widthScale), 1},
    {78, eAttrTrunc, F(tracerStyle.heightScale), 1},
    {79, eAttrTrunc, F(tracerStyle.lengthMin), 1},
    {80, eAttrTrunc, F(tracerStyle.lengthRange), 1},
    {81, eAttrTrunc, F(tracerStyle.fadeDistance), 1},
    {82, eAttrVec3, F(viewOffsetA[0]), 1},
    {83, eAttrVec3, F(viewOffsetB[0]), 1},
    {84, eAttrVec3, F(viewOffsetC[0]), 1},
    {85, eAttrVec3, F(viewOffsetD[0]), 1},
    {86, eAttrFloat, F(viewScale[0]), 1},
    {87, eAttrVec3, F(viewOffsetA[1]), 1},
    {88, eAttrVec3, F(viewOffsetB[1]), 1},
    {89, eAttrVec3, F(viewOffsetC[1]), 1},
    {90, eAttrVec3, F(viewOffsetD[1]), 1},
    {91, eAttrFloat, F(viewScale[1]), 1},
    {92, eAttrVec3, F(viewOffsetA[2]), 1},
    {93, eAttrVec3, F(viewOffsetB[2]), 1},
    {94, eAttrVec3, F(viewOffsetC[2]), 1},
    {95, eAttrVec3, F(viewOffsetD[2]), 1},
    {96, eAttrFloat, F(viewScale[2]), 1},
    {97, eAttrFloat, F(obstructMax), 1},
    {98, eAttrFloat, F(obstructMin), 1},
    {99, eAttrInt, F(recoilFreeShots[0]), 1},
    {100, eAttrFloat, F(spreadMax[0]), 1},
    {101, eAttrFloat, F(spreadGrowth[0]), 1},
    {102, eAttrFloat, F(kickYaw[0]), 1},
    {103, eAttrFloat, F(kickPitch[0]), 1},
    {104, eAttrFloat, F(spreadRecovery[0]), 1},
    {105, eAttrFloat, F(spreadFloor[0]), 1},
    {106, eAttrFloat, F(aimJitter[0]), 1},
    {107, eAttrFloat, F(stanceValue[0]), 1},
    {108, eAttrFloat, F(crosshairScale[0]), 1},
    {109, eAttrInt, F(zoomStanceCount[0]), 1},
    {110, eAttrFloat, F(zoomSpreadMax[0]), 1},
    {111, eAttrFloat, F(zoomSpreadGrowth[0]), 1},
    {112, eAttrFloat, F(zoomKickYaw[0]), 1},
    {113, eAttrFloat, F(zoomKickPitch[0]), 1},
    {114, eAttrFloat, F(zoomSpreadRecovery[0]), 1},
    {115, eAttrFloat, F(zoomSpreadFloor[0]), 1},
    {116, eAttrFloat, F(zoomAimJitter[0]), 1},
    {117, eAttrInt, F(recoilFreeShots[1]), 1},
    {118, eAttrFloat, F(spreadMax[1]), 1},
    {119, eAttrFloat, F(spreadGrowth[1]), 1},
    {120, eAttrFloat, F(kickYaw[1]), 1},
    {121, eAttrFloat, F(kickPitch[1]), 1},
    {122, eAttrFloat, F(spreadRecovery[1]), 1},
    {123, eAttrFloat, F(spreadFloor[1]), 1},
    {124, eAttrFloat, F(aimJitter[1]), 1},
    {125, eAttrFloat, F(stanceValue[1]), 1},
    {126, eAttrFloat, F(crosshairScale[1]), 1},
    {127, eAttrInt, F(zoomStanceCount[1]), 1},
    {128, eAttrFloat, F(zoomSpreadMax[1]), 1},
    {129, eAttrFloat, F(zoomSpreadGrowth[1]), 1},
    {130, eAttrFloat, F(zoomKickYaw[1]), 1},
    {131, eAttrFloat, F(zoomKickPitch[1]), 1},
    {132, eAttrFloat, F(zoomSpreadRecovery[1]), 1},
    {133, eAttrFloat, F(zoomSpreadFloor[1]), 1},
    {134, eAttrFloat, F(zoomAimJitter[1]), 1},
    {135, eAttrInt, F(recoilFreeShots[2]), 1},
    {136, eAttrFloat, F(spreadMax[2]), 1},
    {137, eAttrFloat, F(spreadGrowth[2]), 1},
    {138, eAttrFloat, F(kickYaw[2]), 1},
    {139, eAttrFloat, F(kickPitch[2]), 1},
    {140, eAttrFloat, F(spreadRecovery[2]), 1},
    {141, eAttrFloat, F(spreadFloor[2]), 1},
    {142, eAttrFloat, F(aimJitter[2]), 1},
    {143, eAttrFloat, F(stanceValue[2]), 1},
    {144, eAttrFloat, F(crosshairScale[2]), 1},
    {145, eAttrInt, F(zoomStanceCount[2]), 1},
    {146, eAttrFloat, F(zoomSpreadMax[2]), 1},
    {147, eAttrFloat, F(zoomSpreadGrowth[2]), 1},
    {148, eAttrFloat, F(zoomKickYaw[2]), 1},
    {149, eAttrFloat, F(zoomKickPitch[2]), 1},
    {150, eAttrFloat, F(zoomSpreadRecovery[2]), 1},
    {151, eAttrFloat, F(zoomSpreadFloor[2]), 1},
    {152, eAttrFloat, F(zoomAimJitter[2]), 1},
    {153, eAttrBool, F(canZoom), 1},
    {154, eAttrAtLeastOne, F(zoomMagnification[0]), 1},
    {155, eAttrFloat, F(playerZoomTime[0]), 60},
    {156, eAttrFloat, F(viewModelZoomTime[0]), 60},
    {157, eAttrFloat, F(turnRate[0]), 1},
    {158, eAttrFloat, F(zoomMoveScale[0]), 1},
    {159, eAttrVec3, F(zoomOffsetA[0]), 1},
    {160, eAttrVec3, F(zoomOffsetB[0]), 1},
    {161, eAttrVec3, F(viewOffsetE[0]), 1},
    {162, eAttrVec3, F(viewOffsetF[0]), 1},
    {163, eAttrFloat, F(viewValueStance[0]), 1},
    {164, eAttrAtLeastOne, F(zoomMagnification[1]), 1},
    {165, eAttrFloat, F(playerZoomTime[1]), 30},
    {166, eAttrFloat, F(viewModelZoomTime[1]), 60},
    {167, eAttrFloat, F(turnRate[1]), 1},
    {168, eAttrFloat, F(zoomMoveScale[1]), 1},
    {169, eAttrVec3, F(zoomOffsetA[1]), 1},
    {170, eAttrVec3, F(zoomOffsetB[1]), 1},
    {171, eAttrVec3, F(viewOffsetE[1]), 1},
    {172, eAttrVec3, F(viewOffsetF[1]), 1},
    {173, eAttrFloat, F(viewValueStance[1]), 1},
    {174, eAttrAtLeastOne, F(zoomMagnification[2]), 1},
    {175, eAttrFloat, F(playerZoomTime[2]), 30},
    {176, eAttrFloat, F(viewModelZoomTime[2]), 60},
    {177, eAttrFloat, F(turnRate[2]), 1},
    {178, eAttrFloat, F(zoomMoveScale[2]), 1},
    {179, eAttrVec3, F(zoomOffsetA[2]), 1},
    {180, eAttrVec3, F(zoomOffsetB[2]), 1},
    {181, eAttrVec3, F(viewOffsetE[2]), 1},
    {182, eAttrVec3, F(viewOffsetF[2]), 1},
    {183, eAttrFloat, F(viewValueStance[2]), 1},
    {184, eAttrFloat, F(pitchRateScale), 0.5},
    {185, eAttrFloat, F(yawRateScale), 0.5},
    {186, eAttrFloat, F(viewKick[0]), 1},
    {187, eAttrFloat, F(viewKick[1]), 1},
    {188, eAttrFloat, F(viewKick[2]), 1},
    {189, eAttrFloat, F(viewKick[3]), 1},
    {190, eAttrFloat, F(viewKick[4]), 1},
    {191, eAttrFloat, F(viewKick[5]), 1},
    {192, eAttrFloat, F(viewKick[6]), 1},
    {193, eAttrFloat, F(viewKick[7]), 1},
    {194, eAttrFloat, F(viewKick[8]), 1},
    {195, eAttrFloat, F(viewKick[9]), 1},
    {196, eAttrFloat, F(viewKick[10]), 1},
    {197, eAttrFloat, F(viewKick[11]), 1},
    {198, eAttrFloat, F(viewKick[12]), 1},
    {199, eAttrFloat, F(viewKick[13]), 1},
    {200, eAttrFloat, F(viewKick[14]), 1},
    {201, eAttrFloat, F(viewKick[15]), 1},
    {202, eAttrFloat, F(viewKick[16]), 1},
    {203, eAttrFloat, F(viewKick[17]), 1},
    {204, eAttrFloat, F(viewKick[18]), 1},
    {205, eAttrFloat, F(viewKick[19]), 1},
    {206, eAttrFloat, F(viewKick[20]), 1},
    {207, eAttrFloat, F(viewKick[21]), 1},
    {208, eAttrFloat, F(viewKick[22]), 1},
    {209, eAttrBool, F(shotVibrationMotor), 1},
    {210, eAttrLowByte, F(shotVibrationLevel), 1},
    {211, eAttrLowByte, F(shotVibrationTime), 1},
    {212, eAttrFloat, F(zoomSway[0]), 1},
    {213, eAttrFloat, F(zoomSway[1]), 1},
    {214, eAttrFloat, F(zoomSway[2]), 1},
    {215, eAttrFloat, F(zoomSway[3]), 1},
    {216, eAttrNumber, F(muzzleFlashParticle), 1},
    {217, eAttrNumber, F(muzzleSmokeParticle), 1},
    {218, eAttrFloat, F(zoomSway[4]), 1},
    {219, eAttrFloat, F(zoomSway[5]), 1},
    // Ours: the most rounds the reserve may hold (unlimited without it).
    {1000, eAttrInt, F(maxAmmo), 1},
};

#undef F

}  // namespace

// Listens for the start of the game from the moment the definition exists. If Link does not answer
// 1, m_linked stays false, HandleEvents ignores every message and started stays 0, so later
// attributes change the record but not the weapons already held.
CWeaponBehavior::CWeaponBehavior() {
    m_startGame.Register(kFlowEventNames[eFlowStartGame], nullptr);
    m_linked = Link(m_startGame) == 1;
}

// Unlinks only if HandleEvents has not done so already, then gives the event name back in either
// case, since the constructor registers it whether or not the link succeeds.
CWeaponBehavior::~CWeaponBehavior() {
    if (m_linked) UnlinkAll(m_startGame);
    m_startGame.Unregister();
}

// Acts on the first start-game message only. It sets started even when no usable type was named;
// the record is needed just for the log line. From then on HandleAttributes treats a new value as
// a change to a running game.
void CWeaponBehavior::HandleEvents(const CEventMessage& message) {
    if (!m_linked || !m_startGame.Is(message)) return;
    started = 1;
    if (const PlayerWeaponDef* def = Record())
        HostLog("weapons: player weapon type %d ready: damage %u, clip %d\n", static_cast<int>(defIndex), def->damage,
                def->clipSize);
    // One start is enough, so the link goes now. Clearing m_linked with it makes any later message
    // return at the top and keeps the destructor from unlinking a second time.
    UnlinkAll(m_startGame);
    m_linked = false;
}

// Looks the record up again on each call instead of keeping a pointer, so it follows defIndex
// whenever an attribute 0 changes it. Callers must test for null, which is the answer while
// defIndex is -1.
PlayerWeaponDef* CWeaponBehavior::Record() const { return GetPlayerWeaponDef(defIndex); }

// Goes through the packet twice. The first pass looks only for attribute 0, so the record is known
// before any value is written, wherever the type stands in the packet. The second pass writes the
// values. A packet without attribute 0 keeps the defIndex it finds, which lets a later packet
// change single values of the same record.
void CWeaponBehavior::HandleAttributes(const AttributePacket& packet) {
    CBehavior::HandleAttributes(packet);
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        // A type needs four bytes, so a shorter payload is passed over and defIndex keeps its
        // value. If attribute 0 comes more than once, the last usable payload decides.
        if (it.Id() != 0 || it.PayloadSize() < 4) continue;
        // Level data counts types from 1; one outside the table fills nothing.
        const std::int32_t type = IntAt(it.Payload());
        if (type >= 1 && type <= kPlayerWeaponDefs) {
            // Type 1 becomes record 0, and type kPlayerWeaponDefs becomes the last record.
            defIndex = type - 1;
        } else {
            HostLog("weapons: a player weapon definition names type %d, outside 1 to %d; it fills nothing\n",
                    static_cast<int>(type), kPlayerWeaponDefs);
            // Drops any earlier choice too, including a default set by a derived constructor, so a
            // bad type cannot write into the record of another weapon. Record() then gives null,
            // and the derived definitions stop at their own test.
            defIndex = -1;
        }
    }
    PlayerWeaponDef* def = Record();
    if (!def) return;
    // Values are applied in packet order, so a repeated attribute ends with its last value.
    // Attribute 0 turns up again here and is skipped, as is any other number without a row.
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        const WeaponAttr* a = FindWeaponAttr(kAttrs, std::size(kAttrs), it.Id());
        if (!a) continue;
        ApplyWeaponAttr(*a, def, eWeaponTablePlayer, it.Payload(), it.PayloadSize());
        // Has to follow ApplyWeaponAttr, because the new offset is read back out of the record.
        // Before the start there is no need for it.
        if (started) UpdateHeldWeapons(it.Id(), *def);
    }
}

// Called for every attribute applied after the start, but it does something only for the six
// numbers in kHeld. It takes the weapon of type defIndex from each of the four player slots and
// overwrites one stance's offset, leaving the rest of the weapon as it is. The caller has already
// found a record, so defIndex names a real type here.
void CWeaponBehavior::UpdateHeldWeapons(std::uint32_t attribute, const PlayerWeaponDef& def) const {
    // The stance offsets a weapon copies when it is made; a change once the
    // game runs reaches the weapons that already exist.
    struct Held {
        std::uint32_t attribute;
        // Chooses the pair of arrays: zoomOffsetB into zoomViewOffsets when true, viewOffsetB into
        // viewOffsets when false.
        bool zoomed;
        // Index used on both sides of the copy, in the record and in the weapon.
        int stance;
    };
    // Must agree with the numbers in kAttrs: 88 fills viewOffsetB[1] there, so here it is not
    // zoomed and has stance 1, and 170 fills zoomOffsetB[1], so it is zoomed with stance 1. A
    // renumbered row there needs the same change here.
    static constexpr Held kHeld[] = {{83, false, 0}, {88, false, 1}, {93, false, 2},
                                     {160, true, 0}, {170, true, 1}, {180, true, 2}};
    for (const Held& h : kHeld) {
        if (h.attribute != attribute) continue;
        for (int i = 0; i < kHeldPlayers; ++i) {
            // A slot may be empty, hold an entity that is not a player, or hold a player without
            // this weapon; each case ends in a null weapon and the next slot is tried.
            GameEntity* entity = LevelGlobalGet(i);
            PlayerEntity* player = entity ? entity->AsPlayerEntity() : nullptr;
            PlayerWeapon* weapon = player ? player->Weapon(defIndex) : nullptr;
            if (!weapon) continue;
            if (h.zoomed)
                weapon->zoomViewOffsets[h.stance] = def.zoomOffsetB[h.stance];
            else
                weapon->viewOffsets[h.stance] = def.viewOffsetB[h.stance];
        }
    }
}
