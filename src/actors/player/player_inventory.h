#pragma once
// The player's item counts: medical kits and the throwable weapons it
// carries as items rather than as one of its two weapons. One item is
// selected; the HUD shows its count and slides the inventory panel in while
// one is. Taking a pickup's items, health and ammunition is counted here,
// scaled by the game difficulty.

#include <cstdint>

class PickupEntity;
class WeaponOwner;

class PlayerInventory {
public:
    static constexpr int kItems = 13;
    static constexpr int kMedicalKit = 1;
    // Results of PickUp besides an item's previous count.
    static constexpr int kRefused = -1;
    static constexpr int kHealed = 1;
    static constexpr int kAmmunition = 13;
    // The HUD element of the inventory panel and its slide per frame.
    static constexpr int kPanelElement = 20;
    static constexpr float kPanelRate = 0.01f;

    PlayerInventory() {}

    // Panel alpha 1, every count and the selection 0.
    void Reset();
    // 0 for an index outside 0..12.
    std::int32_t Count(int index) const;
    std::int32_t operator[](int index) const { return Count(index); }
    // Any of items 2..12 (the medical kit does not count).
    bool HasItems() const;
    void SetCurrentItem(int index);
    // The next item with a count, after 12 comes 1, never the medical kit;
    // 0 when there are no items.
    int SelectNext();
    // Adds (or with a negative amount takes) items; a count stays in 0..the
    // tied weapon's maximum. Returns the new count; an index outside 0..12
    // changes nothing and gives 0.
    int AddItem(int index, int amount);
    // A count carried over from the last level (no HUD).
    void Carry(int index, int amount);
    // Uses the item (index -1: the selected one) for the local player.
    void UseItem(int index, int value);
    // -1 refused, 1 healed, 13 ammunition added, or the item's count before.
    int PickUp(const PickupEntity& pickup);
    // frameTime in 60 Hz frames.
    void UpdateHud(float frameTime);
    // out[0] the selection, out[1..13] the counts.
    void CopyTo(std::int32_t out[kItems + 1]) const;

    // The panel alpha (shared by every player, as the HUD is).
    static float PanelAlpha();

    std::int32_t m_counts[kItems] = {};
    std::int32_t m_selected = 0;

private:
    void UseMedicalKit(WeaponOwner& player);
    void UseThrowable(WeaponOwner& player, int index);
};

// The player weapon type an item stands for (items 2, 5, 7..12), -1 else.
int WeaponTypeOfItem(int item);
// The item a pickup type gives (78..89, 108, 109), -1 else.
int ItemOfPickupType(int pickupType);
// The weapon a pickup type gives ammunition for, -1 else.
int AmmoWeaponOfPickupType(int pickupType);
// The inventory's cap on medical kits at the game difficulty: 6, 4, else 2.
int MedicalKitCap(int difficulty);
// The difficulty rows of healing (9) and ammunition (10) at the game's
// difficulty; 1.0 while it is unset.
float HealingFactor();
float AmmunitionFactor();
// amount x factor truncated, held within the 32-bit range (NaN: 0).
std::int32_t ScaleAmount(std::int32_t amount, float factor);
// count + add within 0..the 32-bit maximum.
std::int32_t AddSaturated(std::int32_t count, std::int32_t add);
