#pragma once
// The in-game HUD: the program's tree of elements (151 in a match, 101 in
// the campaign; see HudForm) and the state behind it,
// fed each frame from the local player and by the game's pushes (health,
// posture, weapon class, crosshair, action icons, vehicle mode, hits,
// pause). Positions, sizes and colours are level data, set through the
// element operations by the level's HUD layout object.

#include "levelobjects/level/level_shell.h"
#include "shell/hud_element.h"
#include "shell/hud_form.h"
#include "ui/ingame_page_stack.h"
#include "ui/ui_font.h"
#include "ui/ui_quad.h"
#include "ui/ui_sprite_batch.h"
#include "platform/rw/rw_types.h"
#include "world/entity/entity_handle.h"

#include <cstdint>
#include <optional>
#include <string>

class GameEntity;
struct Font;
struct RwCamera;
struct RwTexDictionary;

// Element indices the game and the tests name. Both programs' trees share
// those up to the compass (29); the later ones are the match's numbers
// (the campaign's stand in its HudForm).
enum HudElementIndex : int {
    kHudRoot = 0,
    kHudSubtitleText = 2,
    kHudSoldierRoot = 3,
    kHudHealth = 4,
    kHudHealthBar = 6,
    kHudHealthPack = 7,
    kHudHealthPackText = 9,
    kHudPosture = 10,
    kHudAmmoRoot = 14,
    kHudAmmoText = 15,
    kHudClipText = 16,
    kHudGrenadeText = 17,
    kHudInventoryRoot = 20,
    kHudInventoryText = 27,
    kHudCompass = 29,
    kHudCrosshair = 90,
    kHudOverBuddy = 95,
    kHudEnemyHit = 96,
    kHudTankRoot = 97,
    kHudActions = 122,
    kHudActionText = 129,
    kHudPauseRoot = 136,
    kHudHitFirst = 139,
    kHudBuddyHealth = 144,
};

class Hud {
public:
    Hud();
    ~Hud();
    Hud(const Hud&) = delete;
    Hud& operator=(const Hud&) = delete;

    // Life, from the display manager. The settings are the display
    // manager's shell settings, read every frame.
    int Init(RwCamera* camera, const DisplayShellSettings* settings);
    void LoadTextures(const char* path);
    void LoadFont(const char* name);
    void LevelStart();
    void LevelEnd();
    void PreUpdate();
    // dt in 60 Hz frames.
    void Update(float dt);
    void Render(RwCamera* camera);

    // The form the next Init builds (none: the match's).
    static void SetForm(const HudForm* form);
    const HudForm& Form() const { return *m_form; }
    // The element standing where the match's tree has `matchElement`; -1
    // for none in this form.
    int FromMatchElement(int matchElement) const;

    // Element operations. Every one refuses an index outside the form's
    // elements (0..150 in a match, 0..100 in the campaign).
    void DefineElement(int index, const char* name, bool textured, bool group, bool text, bool fades, int storedA,
                       int storedB);
    // False for a 41st child or an index out of range.
    bool LinkElement(int parent, int child);
    bool SetElementTexture(int index, const char* name, bool force);
    void SetElementVisible(int index, bool visible);
    bool IsElementVisible(int index) const;
    void SetElementPosition(int index, float x, float y);
    void SetElementPositionRaw(int index, float x, float y);
    void SetElementSize(int index, float width, float height);
    void SetElementRotation(int index, float degrees);
    void SetElementTransform(int index, float scaleX, float scaleY);
    void SetElementDepth(int index, float depth);
    void SetElementColour(int index, int r, int g, int b, int a);
    void SetElementGradient(int index, const ShellColour corners[4]);
    void SetQuadColours(int index, int alpha);
    void SetElementAlpha(int index, float alpha);
    void SetElementTint(int index, const float rgba[4]);
    // 0 without a text, 2 for an index out of range, 1 for a text of 128
    // characters or more (refused), otherwise 3 (set).
    int SetElementText(int index, const char* text);
    void SetElementUserValue(int index, std::uint64_t value);
    void SetElementPivot(int index, float x, float y);
    void FlashElement(int index);
    void MarkDirty(int index);
    void SetElementToolkit(int index, bool on);
    void SetElementAlignment(int index, int align);
    void SetElementLargeFont(int index, bool large);
    void RebuildGeometry(int index);
    void DrawTexts(int index);
    void RenderElementTree(int index);

    // Inputs.
    void SetHealth(float fraction);
    void SetPosture(int posture);
    void SetBombProgress(float fraction);
    void ShowBuddyHealth(bool on, GameEntity* buddy);
    void SetBuddyHealthType(int kind);
    // 0 playing, 1 spectating (the shade bands); Init puts it back to 0.
    void SetHudMode(int mode) { m_hudMode = mode; }
    int HudMode() const { return m_hudMode; }
    void SetActionIcon(int kind);
    void SetActionMode(int type);
    // The icon kind of the player's first context action (1..19).
    static int ActionIconKindOf(int action, int shownKind);
    void FlashAmmo();
    void FlashAmmoGroups();
    // The current item changed (type 0 none, 5 sticky mine, 6 radio, 7
    // Teller mine, 8 and 9 grenades, others a further grenade): the
    // campaign shows its icon; the match shows nothing.
    void InventoryHook(int type);
    // A mounted weapon in reach (-1 none): the campaign's mount icon.
    void SetMountableWeapon(int value);
    int MountableWeapon() const { return m_mountable; }
    void SetWeaponClass(int weaponClass);
    void SetCrosshairMode(int mode);
    void ShowFriendlyCrosshair(bool on);
    // The options page's friendly-fire block switch.
    void SetFriendlyFireBlock(bool on) { m_friendlyFireBlock = on; }
    bool FriendlyFireBlock() const { return m_friendlyFireBlock; }
    void ShowEnemyHit(bool on);
    void ShowHitIndicator(GameEntity* attacker, const RwV3d* position);
    void EnterVehicleMode(int kind, GameEntity* vehicle, int layout);
    void LeaveVehicleMode();
    void SetVehicleHealth(float fraction);
    void SetVehicleArmor(float fraction);
    void Pause();
    // Also clears the objectives' reveal values, so each pause reveals them
    // again.
    void Unpause();
    // The campaign's pause screen: the timer (ms) toward the level's delay,
    // whether the menu is open, how many objectives are revealed.
    float PauseTimer() const { return m_pauseTimer; }
    bool PauseMenuOpened() const { return m_menuOpened; }
    int RevealCount() const { return m_revealCount; }
    // The dim quad's alpha (0..255) this frame.
    float PauseDimAlpha() const;
    // The objective list the last render printed: its lines and each
    // line's alpha (0..255).
    int ListedObjectives() const { return m_listed; }
    float ListedAlpha(int n) const { return n >= 0 && n < m_listed ? m_listAlpha[n] : 0.0f; }
    // The subtitle line: copied (at most 255 characters) and shown on the
    // frame it was set; the speaker is the part before the first ':'.
    void SetSubtitle(const char* text);
    void SetSubtitleScrollTime(float seconds) { m_subtitleScroll = seconds; }

    // The match displays, read each frame from the installed match view
    // (nothing changes outside a connected session); dt in 60 Hz frames.
    void UpdateNetDisplays(float dt);
    // Minutes into 67, ":" into 66, two-digit seconds into 68.
    void SetTimer(float seconds);
    void SetPlayerScore(int n);
    void SetTeamScore(int n);
    void SetEnemyScore(int n);
    // Another player under the crosshair: tagged (again) with its name.
    void TagPlayer(GameEntity* entity);
    void UpdateNameTags(float dt);
    void RenderNameTags(RwCamera* camera);
    // The sites' status lines under "A:" and "B:" while element 82 shows.
    void DrawMpMessages();
    // The spectator's bands at the top and bottom of the screen.
    void DrawShades();
    // One text with the HUD font at a screen position.
    void DrawTextAt(const char* text, RwV2d position, RwRGBA colour);
    // The compass card and its markers; dt in 60 Hz frames.
    void UpdateCompass(float dt);
    // Places a marker for a target from the player, advancing its angle
    // state; scale 0..1 of the card's radius. Answers the offset (x, z).
    RwV2d CompassMarkerOffset(float* angle, const RwV3d& target, bool rim, float dt, int marker);
    // The objectives' sub-targets on the compass, each shown while it has a place.
    void UpdateSubTargetMarkers(float dt);

    static constexpr int kNameTags = 16;
    struct NameTag {
        char name[32] = {};
        char shown[32] = {};
        float time = 0.0f;
        std::int32_t active = 0;
        EntityHandle entity = 0;
        int element = 0;
        float tint[4] = {};
    };
    const NameTag& NameTagSlot(int slot) const { return m_tags[slot >= 0 && slot < kNameTags ? slot : 0]; }
    float CompassHeading() const { return m_compassHeading; }
    float DisplayedHeading() const { return m_displayedHeading; }
    // The compass range (100 x range is the rim) and north offset, from the
    // display manager.
    void SetCompassRange(float range) { m_compassRange = range; }

    // The level's HUD record (layout positions, flash, colour words).
    HudLevelSettings& LevelSettings() { return m_level; }

    // Raises the 4:3 / 16:9 switch that the next PreUpdate applies.
    static void RequestAspectSwitch();

    // For the display manager and tests.
    const HudElement& Element(int index) const { return m_elements[Clamp(index)]; }
    bool TexturesLoaded() const { return m_texturesLoaded; }
    bool IsPaused() const { return m_paused; }
    // Set while an in-game page is shown.
    static bool MenuShown();
    // The in-game page stack (multiplayer levels only).
    cIngamePageStack* PageStack() { return m_pages ? &*m_pages : nullptr; }
    bool InVehicleMode() const { return m_vehicleMode; }
    int CrosshairMode() const { return m_crosshairMode; }
    int CrosshairStyle() const { return m_crosshairStyle; }
    int WeaponClass() const { return m_weaponClass; }
    int ActionIconKind() const { return m_actionKind; }
    float Health() const { return m_health; }
    int PostureShown() const { return m_posture; }
    const char* Subtitle() const { return m_subtitleSet ? m_subtitle : nullptr; }
    const char* Speaker() const { return m_speaker; }
    float SubtitleScrollTime() const { return m_subtitleScroll; }
    float SubtitleOffset() const { return m_subtitleOffset; }
    float FlashAlpha() const { return m_flash.alpha; }
    bool FlashActive() const { return m_flash.active; }
    int HitSlotOf(const GameEntity* attacker) const;
    float HitTimeLeft(int slot) const { return slot >= 0 && slot < 5 ? m_hits[slot].timeLeft : 0.0f; }
    Font* HudFont() const { return m_font; }
    RwTexDictionary* Dictionary() const { return m_dictionary; }
    float RestingAlpha() const;
    float BrightAlpha() const;

private:
    struct HitSlot {
        RwV3d direction{};
        float timeLeft = 0.0f;
        bool active = false;
        EntityHandle attacker = 0;
    };
    struct ScreenFlash {
        bool active = false;
        float elapsed = 0.0f;
        float colour[3] = {};
        float peak = 0.0f;
        float duration = 0.0f;
        float alpha = 0.0f;
    };

    int Clamp(int index) const { return Valid(index) ? index : 0; }
    bool Valid(int index) const { return index >= 0 && index < m_form->elements; }
    void CreateElements();
    void FetchMatchTexts();
    void ResetNameTags();
    void ResetElements();
    void ApplyAlpha(int index, float alpha);
    void BuildCorners(HudElement& e);
    void SetTexCoords(HudElement& e);
    void DrawQuad(HudElement& e);
    void DrawSubtitle(HudElement& e);
    void DrawScreenFlash(float sw, float sh);
    void RotateHitArrow(int slot);
    void FadeElements(float dt);
    // The nearest fading ancestor, -1 for none.
    int FadingGroupOf(int index) const;
    // The element's own alpha and vertices, not its children's.
    void ShowAtAlpha(int index, float alpha);
    void StartBlur(int alpha, int duration, int fade);
    // The campaign's pause sequence, dim and objective list.
    void UpdatePauseScreen(float dt);
    void DrawPauseDim();
    void DrawObjectiveList();
    void UpdateCompassObjective(float dt);
    void RenderSquadTags(RwCamera* camera);
    void MoveLayout(int mode);
    float FlashHoldMs() const;

    const HudForm* m_form;
    int m_mountable = -1;
    float m_pauseTimer = 0.0f;
    bool m_menuOpened = false;
    int m_revealCount = 0;
    int m_listed = 0;
    float m_listAlpha[15] = {};
    bool m_buddyShown = false;
    bool m_paused = false;
    bool m_vehicleMode = false;
    bool m_texturesLoaded = false;
    bool m_enabled = false;
    float m_teamFrameAlpha = 1.0f;
    float m_bombProgress = -1.0f;
    cRefPtr<cUiFont> m_largeFont;
    cRefPtr<cUiFont> m_normalFont;
    // The texts' quads, one text at a time; kept so that drawing them each
    // frame allocates nothing.
    cUiSpriteBatch m_textBatches[cUiFont::kBatches];
    int m_hudMode = 0;
    int m_followIndex = -666;
    float m_health = -1.0f;
    int m_posture = -1;
    int m_actionKind = 0;
    int m_crosshairStyle = 0;
    int m_weaponClass = 0;
    int m_actionMode = -1;
    bool m_friendlyFireBlock = false;
    HudElement m_elements[kHudElements];
    RwTexDictionary* m_dictionary = nullptr;
    Font* m_font = nullptr;
    RwCamera* m_camera = nullptr;
    const DisplayShellSettings* m_display = nullptr;
    HudLevelSettings m_level{};
    int m_vehicleKind = 0;
    EntityHandle m_vehicle = 0;
    float m_enemyHitTimer = 0.0f;
    char m_subtitle[256] = {};
    bool m_subtitleSet = false;
    float m_subtitleScroll = 0.0f;
    float m_subtitleOffset = 0.0f;
    float m_lastDt = 0.0f;
    char m_speaker[64] = {};
    ScreenFlash m_flash;
    int m_hitBlurAlpha = 0, m_hitBlurDuration = 0;
    HitSlot m_hits[5];
    int m_crosshairMode = 0;
    std::optional<cIngamePageStack> m_pages;
    // The match displays and the compass.
    NameTag m_tags[kNameTags];
    // The carrier's blinking flag icon: never reset.
    float m_flagBlinkMs = 0.0f;
    std::string m_objectiveTexts[7];
    std::string m_followingText, m_stopSpectatingText, m_waitingClientText, m_waitingHostText;
    std::string m_followLine;
    float m_compassRange = 5.0f;
    float m_compassHeading = 0.0f;
    float m_targetHeading = 0.0f;
    float m_displayedHeading = 0.0f;
    float m_headingVelocity = 0.0f;
    float m_objectiveAngles[15] = {};
    float m_subTargetAngles[15] = {};
    char m_fontName[64] = "t10";
};
