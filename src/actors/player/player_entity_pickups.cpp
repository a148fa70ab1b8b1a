// The player and the pickups at its feet: which are taken at once, which
// wait for the action input, which are refused with a help message; the
// weapon pickups that add rounds, fill a free slot or swap out the weapon
// in hand (which drops as a pickup of its own).

#include "actors/pickups/pickup_entity.h"
#include "actors/player/player_entity.h"
#include "actors/player/player_inventory.h"
#include "actors/player/player_pickup_effects.h"
#include "actors/player/weapons/player_weapon.h"
#include "actors/defs/player_weapon_defs.h"
#include "core/host_log.h"
#include "core/profile_block.h"
#include "god/god_database.h"
#include "god/god_text.h"
#include "levelobjects/mission/help_message_queue.h"
#include "levelobjects/level/level_shell.h"
#include "levelobjects/spawning/pickup_trigger.h"
#include "levelobjects/spawning/pickup_types.h"
#include "platform/rw/rp_atomic.h"
#include "world/entity/entity_handle.h"
#include "world/entity/entity_list.h"
#include "world/entity/entity_services.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Finds the pickup touching the player and decides whether it's taken at once, offered for the
// action input or refused. UpdatePickupInReach runs the sequence: search, wait for a weapon's
// stream, then TakePickup, which hands weapons on to TakeWeaponPickup. Offers are made through
// SetActionAvailable and must be set before GetTriggeredAction is read in the same call. A
// successful take ends in Finish, which destroys the pickup, so nothing may use it afterwards.
enum Action {
    eActionItemPickup = 11,
    eActionWeaponPickup = 12,
    eActionFull = 18,
    eActionNone = 19,
};
constexpr int kWeaponIcon = 6;
constexpr int kItemIcon = 5;
constexpr int kActionTextKind = 6;
// In-game text entries of the pickup messages: the sixteen ammunition
// kinds of types 18..65 first, then the other ammunition, the items and
// the medical kit.
constexpr int kItemTextBase = 20;
// Follows the item entries, which take up 20 to 25.
constexpr int kMedicalKitText = 26;

// A missing weapon or definition, or a negative maxAmmo, means no limit.
std::int32_t Maximum(const PlayerWeapon* w) {
    return w && w->def && w->def->maxAmmo >= 0 ? w->def->maxAmmo : std::numeric_limits<std::int32_t>::max();
}

bool IsWeaponPickup(int type) { return PickupTypeToWeaponType(type) >= 0; }

// The in-game text entry of a pickup's message; -1 none.
int PickupTextEntry(int type) {
    // Three consecutive types share an entry: 18 to 20 give 0, and 63 to 65 give 15.
    if (type >= 18 && type <= 65) return (type - 18) / 3;
    switch (type) {
        case 93: case 94: return 16;
        case 96: case 97: return 17;
        case 99: case 100: return 11;
        case 102: case 103: return 18;
        case 105: case 106: return 19;
        case 77: return kMedicalKitText;
        default: break;
    }
    // Types go in pairs: 78 and 79 give 20, 88 and 89 give 25.
    if (type >= 78 && type <= 89) return kItemTextBase + (type - 78) / 2;
    return -1;
}

// The pickup type whose message stands for a weapon's ammunition.
int AmmoTextEntryOfWeapon(int weapon) {
    // The first matching type decides, even if it has no text and yields -1.
    for (int type = 18; type <= 106; ++type)
        if (AmmoWeaponOfPickupType(type) == weapon) return PickupTextEntry(type);
    return -1;
}

// Returns null for an entry out of range, an unset id, or an asset that is absent or not a text.
// The type test has to come before the cast.
const char* InGameText(int entry) {
    if (entry < 0 || entry >= kInGameTextIds) return nullptr;
    const GodID id = GetLevelShell().Display().textIds[entry];
    GodAsset* asset = id.IsNone() ? nullptr : GodAssetFind(id);
    if (!asset || asset->GetType() != GodText::kType) return nullptr;
    return static_cast<GodText*>(asset)->GetText(nullptr, 0, 0);
}

// Accepts null, so a lookup from InGameText can be passed straight in.
void AddConsoleText(const char* text) {
    if (text && *text) GetLevelShell().AddMessage(text, 0, 0);
}

void PlayPickupSound(PlayerEntity& player, int type) {
    if (const PickupType* t = GetPickupType(type); t && t->pickupSound.first != 0)
        PlayAliasAtPlayer(player, t->pickupSound);
}

// Empties the queue first, so older messages don't hold this one back.
void RefuseFullAmmunition(PlayerEntity& player) {
    HelpMessageQueue::ClearQueue();
    ShowHelpOnce(kAmmunitionFullHelp);
    PlayGlobalAtPlayer(player, kRefusalSound);
}

// Sends the message with the player's own handle as its single subject. Without an AI object or a
// message service, nothing is sent.
void PostToPlayer(PlayerEntity& player, const char* message) {
    const EntityServices& services = GetEntityServices();
    AIObject* target = player.GetAIObject();
    if (!target || !services.postMessage) return;
    const std::uint32_t subject = player.GetAIObjectHandle();
    services.postMessage(message, target, &subject, 1);
}

// The player lets go of the pickup: its trigger hears of it, it goes.
void Finish(PickupEntity* pickup) {
    // Both notifications need a live pickup, so destruction comes last.
    pickup->OnTaken();
    if (PickupTrigger* t = pickup->CreatingTrigger()) t->OnPickedUp();
    GameEntity::Destroy(pickup, 0);
}

}  // namespace

// Returns the first touching pickup in list order, not the nearest one.
PickupEntity* PlayerEntity::FindPickupInReach() {
    const RwV3d* at = GetPosition();
    if (!at) return nullptr;
    const float top = at->y, bottom = at->y - m_eyeHeight;
    for (GameEntity* e = GetEntityList(eListPickups).head; e; e = e->m_next) {
        // Skips a pickup already marked for destruction, so it can't be taken twice.
        if (!(e->KindWord() & PickupEntity::kPickupClass) || e->HasState(eEntityDestroyPending)) continue;
        RpAtomic* atomic = e->m_collisionAtomic.Get();
        if (!atomic) continue;
        const RwSphere& s = *RpAtomicGetWorldBoundingSphere(atomic);
        // Measures from the nearest point on the line between feet and eyes, which makes the
        // player a capsule. With feet at 100 and eyes at 170, a centre at 90 is 10 units away
        // vertically, and one at 120 is level.
        const float y = std::clamp(s.center.y, bottom, top);
        const float dx = s.center.x - at->x, dy = s.center.y - y, dz = s.center.z - at->z;
        const float reach = s.radius + m_radius;
        if (dx * dx + dy * dy + dz * dz < reach * reach) return static_cast<PickupEntity*>(e);
    }
    return nullptr;
}

// Repeated each update: the previous prompt is withdrawn first, and TakePickup shows it again if
// it still applies.
void PlayerEntity::UpdatePickupInReach() {
    PickupEntity* pickup = FindPickupInReach();
    // A weapon that is still streaming counts as no pickup for now; the search finds it again on a
    // later call.
    if (pickup && !PrepareWeaponPickup(pickup)) pickup = nullptr;
    m_pickupInReach = pickup ? pickup->GetHandle() : 0;
    if (m_actionTextShown) {
        GetLevelShell().HudShowMessage("", kActionTextKind, -1.0f);
        m_actionTextShown = 0;
    }
    if (pickup) {
        TakePickup(pickup);
    } else {
        // Withdraws both offers, so the action input can't act on a pickup left behind.
        SetActionAvailable(eActionItemPickup, 0);
        SetActionAvailable(eActionWeaponPickup, 0);
    }
}

// Returns 1 when the pickup can be handled now, and 0 after asking for a weapon's stream. The
// request is repeated on each call until IsWeaponStreamed reports it present.
int PlayerEntity::PrepareWeaponPickup(PickupEntity* pickup) {
    const int w = pickup ? PickupTypeToWeaponType(pickup->GetType()) : -1;
    if (w < 0) return 1;
    // A weapon that lives in no bank has nothing to wait for.
    const PlayerWeaponDef* def = GetPlayerWeaponDef(w);
    if (!def || def->weaponBank < 0 || IsWeaponStreamed(w)) return 1;
    RequestWeaponStream(w);
    return 0;
}

void PlayerEntity::TakeWeaponItem(int item) {
    int type = WeaponTypeOfItem(item);
    // An item with no weapon of its own falls back to type 21.
    if (type < 0) type = 21;
    PlayerWeapon* w = Weapon(type);
    if (!w || !w->modelLoaded) return;
    // Stored before the change, while m_currentWeapon still names the old weapon.
    m_previousWeapon = m_currentWeapon;
    PickUpWeapon(type);
}

// Sorts the pickup by type into automatic, offered or refused. Weapons leave by the first branch;
// the rest share the handling at the end.
void PlayerEntity::TakePickup(PickupEntity* pickup) {
    LevelShell& shell = GetLevelShell();
    const int type = pickup->GetType();
    const std::int32_t amount = pickup->m_info.amount;
    PlayerWeapon* hand = CurrentWeapon();
    const bool thrownInHand = hand && hand->weaponClass == PlayerWeapon::eClassThrown;

    if (IsWeaponPickup(type)) {
        const int w = PickupTypeToWeaponType(type);
        PlayerWeapon* weapon = Weapon(w);
        const bool carried = m_carried[0] == w || m_carried[1] == w;
        SetActionAvailable(eActionWeaponPickup, 1);
        bool ammoOnly = false, full = false;
        // A new weapon waits for the action input. So does one already carried while a thrown
        // weapon is in hand.
        if (!carried || thrownInHand) {
            // The prompt appears only when this is the first action on offer, so it doesn't cover
            // another one.
            if (GetFirstAction() == eActionWeaponPickup) {
                shell.SetActionIcon(kWeaponIcon);
                shell.HudShowMessage(m_weaponNames[w], kActionTextKind, -1.0f);
                m_actionTextShown = 1;
            }
        } else if (weapon && weapon->reserve < Maximum(weapon)) {
            ammoOnly = true;
        } else {
            // Replaces the weapon offer with the refusal action, so a press brings the
            // full-ammunition message and the pickup stays.
            SetActionAvailable(eActionWeaponPickup, 0);
            SetActionAvailable(eActionFull, 1);
            full = true;
        }
        const int action = GetTriggeredAction();
        if (full) {
            if (action == eActionFull) {
                m_actionArmed = 0;
                RefuseFullAmmunition(*this);
            }
        } else if (ammoOnly || action == eActionWeaponPickup) {
            TakeWeaponPickup(pickup, w, ammoOnly);
        }
        SetActionAvailable(eActionItemPickup, 0);
        return;
    }
    // These types aren't handled here: the offer is withdrawn and the pickup stays where it is.
    if ((type >= 66 && type <= 74) || type == 107) {
        SetActionAvailable(eActionItemPickup, 0);
        return;
    }

    // Which pickups wait for the action input, and which are refused.
    bool automatic = false, healthFull = false, kitFull = false, ammoFull = false;
    if (type == 75 || type == 76) {
        // Health runs from 0 to 1. At exactly 1, or when dead, the pickup is refused.
        automatic = m_health > 0.0f && m_health < 1.0f && !m_dead;
        healthFull = !automatic;
    } else if (type == 77) {
        automatic = m_inventory.Count(PlayerInventory::kMedicalKit) < MedicalKitCap(GameDifficulty());
        kitFull = !automatic;
        if (kitFull) m_inventoryFull = 1;
    } else if (ItemOfPickupType(type) >= 0) {
        automatic = true;
    } else if (type == 90 || type == 91) {
        // Offered and read within this call; the last line of the method withdraws the offer
        // again.
        SetActionAvailable(eActionItemPickup, 1);
        if (GetFirstAction() == eActionItemPickup) shell.SetActionIcon(kItemIcon);
    } else {
        int w = -1;
        // Finds the first weapon this ammunition fits; the search starts at 1, so weapon 0 isn't
        // considered.
        for (int i = 1; i < kWeaponCount && w < 0; ++i)
            if (IsAmmoForWeapon(type, i)) w = i;
        const PlayerWeapon* weapon = w >= 0 ? Weapon(w) : nullptr;
        // If no weapon matches, it counts as automatic and the inventory decides.
        automatic = !weapon || weapon->reserve < Maximum(weapon);
        ammoFull = !automatic;
    }
    // A refusal waits for a press, so walking over a useless pickup doesn't trigger the message.
    if (!automatic && (healthFull || kitFull || ammoFull)) SetActionAvailable(eActionFull, 1);

    const int action = GetTriggeredAction();
    if (automatic || action == eActionItemPickup || action == eActionFull) {
        // The press is used up, so it doesn't act again.
        if (!automatic) m_actionArmed = 0;
        if (ammoFull) {
            RefuseFullAmmunition(*this);
        } else if (healthFull) {
            ShowHelpOnce(kHealthFullHelp);
            PlayGlobalAtPlayer(*this, kRefusalSound);
        } else if (kitFull) {
            ShowHelpOnce(kInventoryFullHelp);
            shell.FlashAmmoGroups();
        } else {
            const char* text = InGameText(PickupTextEntry(type));
            if (type == 90 || type == 91) PostToPlayer(*this, "PickedUpTeddyBear");
            if (type == 108) PostToPlayer(*this, "PickedUpKaiserBear");
            if (type == 109) PostToPlayer(*this, "PickedUpStickyBear");
            const int result = m_inventory.PickUp(*pickup);
            if (hand && hand->def) shell.FlashAmmo(hand->rounds, hand->def->clipSize);
            // The inventory has the last word: a refusal here leaves the pickup in the world,
            // without Finish.
            if (result == PlayerInventory::kRefused) {
                RefuseFullAmmunition(*this);
            } else {
                HostLog("player %d: takes pickup %d x%d\n", m_playerIndex, type, static_cast<int>(amount));
                AddConsoleText(text);
                PlayPickupSound(*this, type);
                Finish(pickup);
                SetActionAvailable(eActionItemPickup, 0);
                m_actionArmed = 0;
            }
        }
    }
    SetActionAvailable(eActionItemPickup, 0);
}

// Adds rounds if the weapon is carried, otherwise fills a free slot or swaps out the weapon in
// hand. An unknown weapon returns before anything changes, and the pickup remains.
void PlayerEntity::TakeWeaponPickup(PickupEntity* pickup, int w, bool ammoOnly) {
    LevelShell& shell = GetLevelShell();
    const int type = pickup->GetType();
    const std::int32_t amount = std::max(0, pickup->m_info.amount);
    PlayerWeapon* weapon = Weapon(w);
    if (!weapon) return;
    // The mask keeps the slot at 0 or 1, and the XOR gives the other one.
    const int handSlot = m_activeCarried & 1, otherSlot = handSlot ^ 1;
    AddConsoleText(InGameText(AmmoTextEntryOfWeapon(w)));
    PlayPickupSound(*this, type);
    HostLog("player %d: takes weapon pickup %d x%d (weapon %d)\n", m_playerIndex, type, static_cast<int>(amount), w);

    if (w == m_currentWeapon) {
        // The saturating sum prevents overflow before the cap is applied, which matters when
        // Maximum is the largest integer.
        weapon->reserve = std::min(AddSaturated(weapon->reserve, amount), Maximum(weapon));
        // An empty weapon starts reloading now that it has a reserve, unless a reload is already
        // running.
        if (weapon->rounds == 0 && !weapon->reloading) weapon->StartReload();
        if (weapon->def) shell.FlashAmmo(weapon->rounds, weapon->def->clipSize);
        shell.FlashAmmoGroups();
    } else if (m_carried[0] == w || m_carried[1] == w) {
        weapon->reserve = std::min(AddSaturated(weapon->reserve, amount), Maximum(weapon));
    } else if (!ammoOnly) {
        // The slot not in hand is filled first. Only if it is taken is an empty hand slot used,
        // and only with both taken is a weapon dropped.
        if (m_carried[otherSlot] < 0) {
            m_carried[otherSlot] = w;
            if (!weapon->modelLoaded) weapon->LoadModel();
            PickUpWeapon(w);
        } else if (m_carried[handSlot] < 0) {
            m_carried[handSlot] = w;
            if (!weapon->modelLoaded) weapon->LoadModel();
        } else if (PlayerWeapon* dropped = CurrentWeapon()) {
            // The hand's weapon drops with the rounds it has loaded, which
            // it loses.
            RwMatrix at;
            RwMatrixSetIdentity(&at);
            if (const RwV3d* p = GetPosition()) at.pos = *p;
            // Drops at the player's x and z but at the old pickup's height, because the player's
            // own position is at eye level.
            if (const RwV3d* p = pickup->GetPosition()) at.pos.y = p->y;
            const int droppedType = WeaponTypeToPickupType(m_currentWeapon);
            // The old pickup may take on the dropped weapon itself; a new one is spawned only if
            // it declines.
            if (!pickup->OnSwapped(droppedType, dropped->rounds))
                PickupEntity::Spawn(droppedType, dropped->rounds, at, 1, nullptr, 0.0f);
            // Cleared after the count has gone to the pickup, so the rounds exist in one place.
            dropped->rounds = 0;
            dropped->EndFireSound();
            dropped->Unequip();
            m_carried[handSlot] = w;
            m_currentWeapon = w;
            if (!weapon->modelLoaded) weapon->LoadModel();
            weapon->Equip(1, 1);
        }
        const std::int32_t clip = weapon->def ? std::max(0, weapon->def->clipSize) : amount;
        // The clip is filled first and the rest goes to the reserve: 30 rounds with a clip of 8
        // give 8 loaded and 22 in reserve. Without a definition, all of them are loaded.
        weapon->rounds = std::min(amount, clip);
        weapon->reserve = std::min(AddSaturated(weapon->reserve, amount - weapon->rounds), Maximum(weapon));
        if (weapon->def) shell.FlashAmmo(weapon->rounds, weapon->def->clipSize);
        m_streamSlot = GetFreeWeaponSlot();
    }
    const bool full = weapon->reserve >= Maximum(weapon);
    Finish(pickup);
    SetActionAvailable(eActionWeaponPickup, 0);
    SetActionAvailable(eActionItemPickup, 0);
    m_actionArmed = 0;
    if (full) ShowHelpOnce(kAmmunitionFullHelp);
}
