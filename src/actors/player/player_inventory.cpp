/*
 * Counts the player's items and turns pickups and item use into healing, reserve ammunition,
 * counts and HUD messages. UseItem and PickUp act on the weapon owner found in level global 0 and
 * change nothing without one. Outside Reset, the counts change here through AddSaturated, which
 * keeps them from going negative. A selection of 0 means no item, and SelectNext moves it on when
 * an item runs out or the first one arrives. UpdateHud is to run each frame: it compares the
 * selection's count and the panel alpha with the file-scope values last sent, which Reset
 * invalidates so that both are sent again.
 */
#include "actors/player/player_inventory.h"

#include "actors/pickups/pickup_entity.h"
#include "actors/player/weapon_owner.h"
#include "actors/player/player_pickup_effects.h"
#include "actors/player/weapons/player_weapon.h"
#include "actors/defs/player_weapon_defs.h"
#include "core/profile_block.h"
#include "levelobjects/level/level_shell.h"
#include "levelobjects/level/shell_gameplay_tables.h"
#include "world/entity/game_entity.h"
#include "world/entity/level_globals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// File-scope: the HUD's one inventory panel, shared by every player as the HUD is.
float g_panelAlpha = 1.0f;
// What the HUD was last given, so that an unchanged panel is not sent
// again each frame (-2 nothing yet).
std::int64_t g_shownCount = -2;
// Outside the 0..1 that UpdateHud clamps to, so the first update after a reset sends the alpha.
float g_shownAlpha = -1.0f;

constexpr int kHealingRow = 9;
constexpr int kAmmunitionRow = 10;
// Fractions of full health before the difficulty factor: at a factor of 0.5 a kit gives 0.25.
constexpr float kKitHeal = 0.5f;
constexpr float kPickupHeal = 0.25f;

bool ValidIndex(int index) { return index >= 0 && index < PlayerInventory::kItems; }

void ShowNumber(int value, int kind) {
    // Room for the longest 32-bit value, 11 characters with its sign, and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    GetLevelShell().HudShowMessage(text, kind, -1.0f);
}

// Null when the global is empty or its entity is no weapon owner, so callers must test it.
WeaponOwner* LocalPlayer() {
    GameEntity* e = LevelGlobalGet(0);
    return e ? e->AsWeaponOwner() : nullptr;
}

// The maximum of an item's tied weapon; none (the 32-bit maximum) for
// items without one or a definition without a cap.
std::int32_t ItemMaximum(int index) {
    const int weapon = WeaponTypeOfItem(index);
    const PlayerWeaponDef* def = weapon >= 0 ? GetPlayerWeaponDef(weapon) : nullptr;
    return def && def->maxAmmo >= 0 ? def->maxAmmo : std::numeric_limits<std::int32_t>::max();
}

// Healing must not bring back a player who is dead or at zero health.
bool CanHeal(WeaponOwner& player) { return player.Entity()->GetHealthFraction() > 0.0f && !player.IsDead(); }

}  // namespace

int WeaponTypeOfItem(int item) {
    switch (item) {
        case 2: return 21; case 5: return 31; case 7: return 33; case 8: return 20;
        case 9: return 22; case 10: return 19; case 11: return 34; case 12: return 38;
        default: return -1;
    }
}

int ItemOfPickupType(int pickupType) {
    switch (pickupType) {
        case 78: case 79: return 8;
        case 80: case 81: return 2;
        case 82: case 83: return 5;
        case 84: case 85: return 9;
        case 86: case 87: return 7;
        case 88: case 89: return 10;
        case 108: return 11;
        case 109: return 12;
        default: return -1;
    }
}

int AmmoWeaponOfPickupType(int pickupType) {
    // Types 18..65 come in threes, one weapon each.
    static constexpr int kByThree[16] = {11, 8, 10, 7, 9, 2, 4, 6, 3, 5, 14, 16, 15, 18, 0, 1};
    // Type 25 gives (25 - 18) / 3 = 2, hence weapon 10; type 65 gives 15, the last entry.
    if (pickupType >= 18 && pickupType <= 65) return kByThree[(pickupType - 18) / 3];
    switch (pickupType) {
        case 93: case 94: return 12;
        case 96: case 97: return 13;
        case 99: case 100: return 16;
        case 102: case 103: return 17;
        case 105: case 106: return 37;
        default: return -1;
    }
}

int MedicalKitCap(int difficulty) { return difficulty == 0 ? 6 : difficulty == 1 ? 4 : 2; }

float HealingFactor() { return DifficultyScale(kHealingRow, GameDifficulty()); }
float AmmunitionFactor() { return DifficultyScale(kAmmunitionRow, GameDifficulty()); }

std::int32_t ScaleAmount(std::int32_t amount, float factor) {
    // A double holds each 32-bit integer exactly. NaN is caught first because the clamp would let
    // it through, and the clamp comes before the cast because converting an out-of-range value is
    // undefined. 7 at a factor of 0.5 is 3.5 and gives 3.
    const double v = static_cast<double>(amount) * static_cast<double>(factor);
    if (std::isnan(v)) return 0;
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    constexpr double kMin = std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(std::clamp(std::trunc(v), kMin, kMax));
}

std::int32_t AddSaturated(std::int32_t count, std::int32_t add) {
    // Summed in 64 bits so that the addition cannot overflow before the clamp; taking 1 from an
    // empty count leaves 0.
    const std::int64_t v = static_cast<std::int64_t>(count) + add;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, std::numeric_limits<std::int32_t>::max()));
}

float PlayerInventory::PanelAlpha() { return g_panelAlpha; }

void PlayerInventory::Reset() {
    g_panelAlpha = 1.0f;
    g_shownCount = -2;
    g_shownAlpha = -1.0f;
    std::fill(std::begin(m_counts), std::end(m_counts), 0);
    m_selected = 0;
}

std::int32_t PlayerInventory::Count(int index) const { return ValidIndex(index) ? m_counts[index] : 0; }

bool PlayerInventory::HasItems() const {
    for (int i = 2; i < kItems; ++i)
        if (m_counts[i]) return true;
    return false;
}

void PlayerInventory::SetCurrentItem(int index) {
    m_selected = index;
    GetLevelShell().InventoryHook(m_selected);
}

int PlayerInventory::SelectNext() {
    if (!HasItems()) {
        m_selected = 0;
        return 0;
    }
    int i = ValidIndex(m_selected) ? m_selected : 0;
    // At most two rounds: HasItems promises a count among 2..12.
    for (int step = 0; step < 2 * kItems; ++step) {
        // Wraps from 12 to 1 and so skips 0, which stands for no selection. With 12 selected and
        // only item 5 held, the walk passes 1 to 4 and stops at 5; a sole held item finds itself
        // again.
        i = i >= kItems - 1 ? 1 : i + 1;
        if (m_counts[i] && i != kMedicalKit) break;
    }
    m_selected = i;
    return m_selected;
}

int PlayerInventory::AddItem(int index, int amount) {
    if (!ValidIndex(index)) return 0;
    std::int32_t& count = m_counts[index];
    count = AddSaturated(count, amount);
    LevelShell& shell = GetLevelShell();
    if (index == kMedicalKit) {
        ShowNumber(count, 7);
        shell.FlashAmmoGroups();
    } else if (WeaponTypeOfItem(index) >= 0) {
        // count is a reference, so the cap is written to the stored count as well. The HUD is
        // given the amount asked for, not the total.
        count = std::min(count, ItemMaximum(index));
        ShowNumber(amount, 3);
    } else {
        // The hook gets the old selection first, then the new one from SetCurrentItem.
        shell.InventoryHook(m_selected);
        SetCurrentItem(index);
    }
    return count;
}

void PlayerInventory::Carry(int index, int amount) {
    if (!ValidIndex(index) || !amount) return;
    m_counts[index] = AddSaturated(m_counts[index], amount);
    // After several calls the item carried last is the selected one.
    m_selected = index;
}

void PlayerInventory::UseMedicalKit(WeaponOwner& player) {
    // At full health the kit is kept and only the help message appears; a player who cannot be
    // healed keeps it too. The count is shown in each case.
    if (player.Entity()->GetHealthFraction() == 1.0f) {
        ShowHelpOnce(kHealthFullHelp);
        player.SetHealthFraction(1.0f);
    } else if (CanHeal(player)) {
        HealPlayer(player, kKitHeal * HealingFactor());
        PlayHealthSound(player);
        m_counts[kMedicalKit] = AddSaturated(m_counts[kMedicalKit], -1);
    }
    ShowNumber(m_counts[kMedicalKit], 7);
}

void PlayerInventory::UseThrowable(WeaponOwner& player, int index) {
    const PlayerWeapon* hand = player.CurrentWeapon();
    // These refusals come before anything changes, so a throw that cannot start costs no item.
    if (player.IsBusy() || player.IsChangingStance() || (hand && hand->weaponClass == PlayerWeapon::eClassThrown)) return;
    if (player.IsZoomed()) player.EndZoom();
    player.TakeWeaponItem(index);
    m_counts[index] = AddSaturated(m_counts[index], -1);
    ShowNumber(m_counts[index], 3);
}

void PlayerInventory::UseItem(int index, int) {
    if (index == -1) index = m_selected;
    WeaponOwner* player = LocalPlayer();
    if (!ValidIndex(index) || !m_counts[index] || !player) return;
    if (index == kMedicalKit)
        UseMedicalKit(*player);
    else if (WeaponTypeOfItem(index) >= 0)
        UseThrowable(*player, index);
    if (index != kMedicalKit) m_selected = index;
    // Spending the last one moves the selection to the next held item; with none left, SelectNext
    // has already set it to 0.
    if (m_counts[index] == 0)
        if (const int next = SelectNext()) m_selected = next;
}

int PlayerInventory::PickUp(const PickupEntity& pickup) {
    WeaponOwner* player = LocalPlayer();
    if (!player) return kRefused;
    const int type = pickup.m_info.type;
    const std::int32_t amount = pickup.m_info.amount;
    // Taken before any count changes, so that the end of the method can tell whether this pickup
    // brought the first item.
    const bool hadItems = HasItems();
    int result = kRefused;
    if (const int weapon = AmmoWeaponOfPickupType(type); weapon >= 0) {
        if (PlayerWeapon* w = player->Weapon(weapon)) {
            const std::int32_t cap =
                w->def && w->def->maxAmmo >= 0 ? w->def->maxAmmo : std::numeric_limits<std::int32_t>::max();
            // Scaled, added, then capped: a reserve of 90 with 30 rounds at a factor of 1.5
            // becomes 135, which a cap of 120 cuts to 120. The reserve is raised before the reload
            // below starts.
            w->reserve = std::min(AddSaturated(w->reserve, ScaleAmount(amount, AmmunitionFactor())), cap);
            if (player->CurrentWeapon() == w) {
                GetLevelShell().FlashAmmoGroups();
                if (w->rounds == 0) w->StartReload();
            }
        }
        result = kAmmunition;
    } else if (type == 75 || type == 76 || type == 90 || type == 91) {
        if (CanHeal(*player)) HealPlayer(*player, kPickupHeal * HealingFactor());
        PlayHealthSound(*player);
        result = kHealed;
    } else if (type == 77) {
        const std::int32_t before = m_counts[kMedicalKit];
        // A kit pickup adds one, whatever its amount. At difficulty 1 the cap is 4, so a player
        // holding 3 takes it and one holding 4 is refused.
        if (before >= MedicalKitCap(GameDifficulty())) return kRefused;
        m_counts[kMedicalKit] = AddSaturated(before, 1);
        ShowNumber(m_counts[kMedicalKit], 7);
        result = before;
    } else if (const int item = ItemOfPickupType(type); item >= 0) {
        const std::int32_t before = m_counts[item];
        const std::int32_t maximum = ItemMaximum(item);
        if (before >= maximum) return kRefused;
        // A pickup that fits only in part is still taken: 3 held, 4 more and a maximum of 5 store
        // 5 and return 3.
        m_counts[item] = std::min(AddSaturated(before, ScaleAmount(amount, AmmunitionFactor())), maximum);
        result = before;
    }
    if (!hadItems && HasItems()) {
        SelectNext();
        GetLevelShell().InventoryHook(m_selected);
    }
    return result;
}

void PlayerInventory::UpdateHud(float frameTime) {
    LevelShell& shell = GetLevelShell();
    // -1 marks no selection, distinct from a selected item with a count of 0 and from the -2 of
    // nothing sent yet.
    const std::int64_t count = m_selected ? Count(m_selected) : -1;
    if (count != g_shownCount) {
        if (m_selected)
            ShowNumber(Count(m_selected), 4);
        else
            shell.HudShowMessage("", 4, -1.0f);
        g_shownCount = count;
    }
    // At 0.01 a frame a full slide takes 100 frames. Clamping before the comparison lets a panel
    // at rest stop sending.
    g_panelAlpha += (m_selected ? kPanelRate : -kPanelRate) * frameTime;
    g_panelAlpha = std::clamp(g_panelAlpha, 0.0f, 1.0f);
    if (g_panelAlpha != g_shownAlpha) {
        shell.SetElementAlpha(kPanelElement, g_panelAlpha);
        g_shownAlpha = g_panelAlpha;
    }
}

void PlayerInventory::CopyTo(std::int32_t out[kItems + 1]) const {
    out[0] = m_selected;
    for (int i = 0; i < kItems; ++i) out[i + 1] = m_counts[i];
}
