#pragma once
// The shell configuration objects' view of the running game: their HUD
// rows reach the display manager's HUD, their display rows its shell
// settings, their console rows the console. The game installs it with
// SetLevelShell.

#include "levelobjects/level/level_shell.h"

class DisplayLevelShell final : public LevelShell {
public:
    bool HasHud() const override;
    int ScreenWidth() const override { return 512; }
    int ScreenHeight() const override { return 448; }

    void LoadFont(const char* name) override;
    void SetElementPosition(int element, float x, float y) override;
    void SetElementSize(int element, float width, float height) override;
    void SetElementColour(int element, int r, int g, int b, int a) override;
    void SetElementGradient(int element, const ShellColour corners[4]) override;
    void SetElementRotation(int element, float degrees) override;
    void SetElementDepth(int element, float z) override;
    void SetElementUserValue(int element, std::uint32_t word) override;
    void SetQuadColours(int element, int alpha) override;
    void SetElementPivot(int element, float x, float y, float z) override;

    // The HUD's record while there is a HUD (else a record nothing reads),
    // and the display manager's.
    HudLevelSettings& Hud() override;
    DisplayShellSettings& Display() override;
    // The menu engine's colours and page displacements.
    MenuShellSettings& Menu() override;

    void SetMovieA(GodID id) override;
    void SetMovieB(GodID id) override;
    void AddMessage(const char* text, int level, int flag) override;

    void HudShowMessage(const char* text, int kind, float time) override;
    void SetWeaponClass(int weaponType) override;
    void FlashAmmo(int rounds, int clipSize) override;
    void SetCrosshairMode(int mode) override;
    void SetActionIcon(int icon) override;
    void EnterVehicleMode(int on) override;
    void SetElementAlpha(int element, float alpha) override;
    void FlashAmmoGroups() override;
    void InventoryHook(int type) override;
    int HudElementOf(int matchElement) const override;
    void SetMountableWeapon(int value) override;
    void ShowHitIndicator(GameEntity* attacker, const RwV3d* position) override;
    void ClearHitIndicator() override;
    void SetElementVisible(int element, bool visible) override;
    int HudModeWord() const override;
    int HudVariantWord() const override;
    void SetHudMode(int mode) override;
    int HudMode() const override;
    void ShowEnemyHit(bool on) override;
    void ShowFriendlyCrosshair(bool on) override;
    void ShowNameTag(GameEntity* entity) override;
    void ShowBuddyHealth(bool on, GameEntity* buddy) override;
    void SetBuddyHealthType(int kind) override;

    // The movie slots' requests.
    GodID movieA() const;
    GodID movieB() const;

private:
    HudLevelSettings m_spare{};
};

DisplayLevelShell& GameLevelShell();
