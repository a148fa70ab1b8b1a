#pragma once
// What the shell configuration objects ask of the HUD, the display manager,
// the in-game menus and the movie slots: the HUD's element setters and font,
// the settings records those modules keep, and the screen size. The shell
// installs its own; until it does, a recording stand-in keeps the records
// and logs every HUD call, so that levels run and tests can look.

#include "god/god_id.h"
#include "platform/rw/rw_v3d.h"

#include <cstdint>
#include <string>
#include <vector>

class GameEntity;

constexpr int kInGameTextIds = 54;

class GameEntity;

struct ShellColour {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const ShellColour&, const ShellColour&) = default;
};

// The HUD's own record of what it applies later (the two layouts, the
// crosshair centre, flash and indicator settings, colour words).
struct HudLevelSettings {
    float healthPos[2][2];    // [on foot, in vehicle][x, y]
    float ammoRootPos[2][2];
    float ammoTextPos[2][2];
    float clipTextPos[2][2];
    float crosshairCentre[2];
    float ctfFlagAlpha;
    std::uint32_t colourWords[7];  // 231a, 231b, 232, 233, 234, 235a, 235b
    float flashColour[4];
    float flashSeconds;
    float enemyHitFrames;
    float setting98, setting99;
    float postureScale[2][2];  // steady, changing
};

// The display manager's shell settings.
struct DisplayShellSettings {
    float compassNorth;
    float consolePos[2];
    ShellColour consoleColour[3];  // by message level 0, 1, 2
    float consoleTypingDelay;  // seconds a typed step
    float time104Ms, time105Ms;
    float defaultHudAlpha;
    std::int32_t levelHudWord4;
    float levelHudTime2Ms;
    ShellColour colour26, colour27;
    ShellColour crosshairColour;
    float setting28;
    ShellColour armourA, armourB;
    std::int32_t blurStrength;
    float blurTime;
    ShellColour colours90[4];  // 90, 91, 93, 92
    float pair89[2];
    std::int32_t word95, word94;
    ShellColour helpTextColour;
    float helpPos[2];  // screen fractions
    float helpBox[3];  // width, height (fractions), kept third
    float time111Frames;
    float helpFadeFrames, helpShowFrames;
    float subtitleBox[2];
    std::uint32_t pair115[2];
    ShellColour subtitleSpeaker, subtitleText;
    float subtitleScroll;
    GodID textIds[kInGameTextIds];
    float time100Ms;
    float render12;
    float update13Frames, update14Frames;
    float distance15Squared, distance16Squared;
    float setting173, setting174;
    float pair175[2];
    float colour176[4];
    std::int32_t credits;
};

struct MenuShellSettings {
    ShellColour itemBox{0, 0, 0, 232};
    ShellColour colours[4] = {{75, 75, 75, 200}, {255, 255, 255, 255}, {200, 200, 200, 200}, {255, 255, 255, 255}};
    float offsetA[2] = {0.0f, 0.0f};
    float offsetB[2] = {0.0f, 60.0f};
};

class LevelShell {
public:
    virtual ~LevelShell() = default;

    // Whether the display manager has a HUD (the HUD rows need one).
    virtual bool HasHud() const = 0;
    virtual int ScreenWidth() const = 0;
    virtual int ScreenHeight() const = 0;

    virtual void LoadFont(const char* name) = 0;
    virtual void SetElementPosition(int element, float x, float y) = 0;
    virtual void SetElementSize(int element, float width, float height) = 0;
    virtual void SetElementColour(int element, int r, int g, int b, int a) = 0;
    virtual void SetElementGradient(int element, const ShellColour corners[4]) = 0;
    virtual void SetElementRotation(int element, float degrees) = 0;
    virtual void SetElementDepth(int element, float z) = 0;
    virtual void SetElementUserValue(int element, std::uint32_t word) = 0;
    virtual void SetQuadColours(int element, int alpha) = 0;
    virtual void SetElementPivot(int element, float x, float y, float z) = 0;

    // The program's HUD element of one that the match's tree numbers so
    // (level data's layout rows are numbered that way); -1 none.
    virtual int HudElementOf(int matchElement) const = 0;

    virtual HudLevelSettings& Hud() = 0;
    virtual DisplayShellSettings& Display() = 0;
    virtual MenuShellSettings& Menu() = 0;

    // Slot A or B takes the id when both its words are non-zero, else it
    // is cleared.
    virtual void SetMovieA(GodID id) = 0;
    virtual void SetMovieB(GodID id) = 0;
    // A console message of a level (1 for end-of-level and objective texts).
    virtual void AddMessage(const char* text, int level, int flag) = 0;

    // The HUD calls of the player.
    virtual void HudShowMessage(const char* text, int kind, float time) = 0;
    virtual void SetWeaponClass(int weaponType) = 0;
    virtual void FlashAmmo(int rounds, int clipSize) = 0;
    virtual void SetCrosshairMode(int mode) = 0;
    virtual void SetActionIcon(int icon) = 0;
    virtual void EnterVehicleMode(int on) = 0;

    // --- What the inventory and the pickups ask of the HUD ---
    // alpha 0..1.
    virtual void SetElementAlpha(int element, float alpha) = 0;
    virtual void FlashAmmoGroups() = 0;
    // The inventory's current item changed, with its type (0 none; the
    // campaign shows its icon, the multiplayer program nothing).
    virtual void InventoryHook(int type) = 0;
    // A mounted weapon the player may use is in reach (-1 none).
    virtual void SetMountableWeapon(int value) = 0;
    // The HUD calls of the player's hits and the script's HUD switches: the
    // hit indicator toward an attacker (else a position; a pad rumble with
    // either) and its end, an element shown or hidden, and the HUD's mode
    // and variant words.
    virtual void ShowHitIndicator(GameEntity* attacker, const RwV3d* position) = 0;
    virtual void ClearHitIndicator() = 0;
    virtual void SetElementVisible(int element, bool visible) = 0;
    virtual int HudModeWord() const = 0;
    virtual int HudVariantWord() const = 0;
    // The HUD's mode: 0 playing, 1 spectating (a match's local player dead,
    // waiting to respawn or watching).
    virtual void SetHudMode(int mode) = 0;
    virtual int HudMode() const = 0;
    // --- The HUD calls of the player's weapons and aiming ---
    virtual void ShowEnemyHit(bool on) = 0;
    virtual void ShowFriendlyCrosshair(bool on) = 0;
    virtual void ShowNameTag(GameEntity* entity) = 0;
    // The buddy's health display (none hides it) and its icon kind.
    virtual void ShowBuddyHealth(bool on, GameEntity* buddy) = 0;
    virtual void SetBuddyHealthType(int kind) = 0;
};

LevelShell& GetLevelShell();
void SetLevelShell(LevelShell* shell);

class RecordingLevelShell final : public LevelShell {
public:
    RecordingLevelShell();
    void Reset();

    bool HasHud() const override { return hud; }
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
    HudLevelSettings& Hud() override { return m_hud; }
    DisplayShellSettings& Display() override { return m_display; }
    MenuShellSettings& Menu() override { return m_menu; }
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
    int HudElementOf(int matchElement) const override { return matchElement; }
    void SetMountableWeapon(int value) override;
    void ShowHitIndicator(GameEntity* attacker, const RwV3d* position) override;
    void ClearHitIndicator() override;
    void SetElementVisible(int element, bool visible) override;
    int HudModeWord() const override { return modeWord; }
    int HudVariantWord() const override { return variantWord; }
    void SetHudMode(int mode) override { hudMode = mode; }
    int HudMode() const override { return hudMode; }
    void ShowEnemyHit(bool on) override;
    void ShowFriendlyCrosshair(bool on) override;
    void ShowNameTag(GameEntity* entity) override;
    void ShowBuddyHealth(bool on, GameEntity* buddy) override;
    void SetBuddyHealthType(int kind) override;

    bool hud = true;
    // The hit indicator's attacker of the last call (none for a position);
    // "hit ATTACKER-HANDLE" or "hit at X,Y,Z", "hit clear", "visible E ON".
    GameEntity* lastHitAttacker = nullptr;
    int modeWord = 0, variantWord = 0;
    int hudMode = 0;
    GodID movieA, movieB;
    // "font NAME", "pos E X,Y", "size E W,H", "colour E R,G,B,A",
    // "gradient E ...", "rotate E D", "depth E Z", "user E W", "quad E A",
    // "pivot E X,Y,Z", "message L TEXT", "hudmsg K T TEXT", "weapon T",
    // "ammo R/C", "crosshair M", "icon I", "vehicle ON", "enemyhit ON",
    // "friendly ON", "alpha E A" (A to three places), "visible E ON", "nametag",
    // "flashgroups", "inventory", "hit ...", "buddy ON", "buddytype K" (at most
    // 2048 entries).
    std::vector<std::string> log;

private:
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));

    HudLevelSettings m_hud;
    DisplayShellSettings m_display;
    MenuShellSettings m_menu;
};

RecordingLevelShell& RecordingShell();
