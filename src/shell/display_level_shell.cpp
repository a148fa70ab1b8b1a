/*
 * Passes level code's display requests on to the HUD, the display manager, the menus, the movies
 * and the text manager. The HUD is looked up again on each call that needs it, so no pointer is
 * held here that could go stale between calls. Without a HUD, setters drop their request and
 * nothing is replayed once one exists, while getters answer with a fallback.
 */
#include "shell/display_level_shell.h"

#include "actors/player/player_entity.h"
#include "shell/display_manager.h"
#include "shell/hud.h"
#include "shell/hud_messages.h"
#include "shell/menus.h"
#include "shell/movies.h"
#include "shell/text_manager.h"
#include "world/entity/level_globals.h"

#include <cstdio>

namespace {

::Hud* TheHud() { return DisplayManager::Get().GetHud(); }

}  // namespace

// Built on the first call; later calls return the same object, so m_spare is shared by all callers
// too.
DisplayLevelShell& GameLevelShell() {
    // File scope: the one level shell that every area reaches through GameLevelShell.
    static DisplayLevelShell shell;
    return shell;
}

bool DisplayLevelShell::HasHud() const { return TheHud() != nullptr; }

void DisplayLevelShell::LoadFont(const char* name) {
    if (::Hud* hud = TheHud()) hud->LoadFont(name);
}
void DisplayLevelShell::SetElementPosition(int e, float x, float y) {
    if (::Hud* hud = TheHud()) hud->SetElementPosition(e, x, y);
}
void DisplayLevelShell::SetElementSize(int e, float w, float h) {
    if (::Hud* hud = TheHud()) hud->SetElementSize(e, w, h);
}
void DisplayLevelShell::SetElementColour(int e, int r, int g, int b, int a) {
    if (::Hud* hud = TheHud()) hud->SetElementColour(e, r, g, b, a);
}
void DisplayLevelShell::SetElementGradient(int e, const ShellColour corners[4]) {
    if (::Hud* hud = TheHud()) hud->SetElementGradient(e, corners);
}
void DisplayLevelShell::SetElementRotation(int e, float degrees) {
    if (::Hud* hud = TheHud()) hud->SetElementRotation(e, degrees);
}
void DisplayLevelShell::SetElementDepth(int e, float z) {
    if (::Hud* hud = TheHud()) hud->SetElementDepth(e, z);
}
void DisplayLevelShell::SetElementUserValue(int e, std::uint32_t word) {
    if (::Hud* hud = TheHud()) hud->SetElementUserValue(e, word);
}
void DisplayLevelShell::SetQuadColours(int e, int alpha) {
    if (::Hud* hud = TheHud()) hud->SetQuadColours(e, alpha);
}
// The third coordinate is ignored, since the HUD takes only x and y.
void DisplayLevelShell::SetElementPivot(int e, float x, float y, float) {
    if (::Hud* hud = TheHud()) hud->SetElementPivot(e, x, y);
}

// The reference is valid even without a HUD: callers then read and write m_spare. Nothing here
// copies those values into a HUD created later, so fetch the settings again instead of keeping the
// reference.
HudLevelSettings& DisplayLevelShell::Hud() {
    if (::Hud* hud = TheHud()) return hud->LevelSettings();
    return m_spare;
}

DisplayShellSettings& DisplayLevelShell::Display() { return DisplayManager::Get().shellSettings(); }

MenuShellSettings& DisplayLevelShell::Menu() { return MenuLevelSettings(); }

// The leading :: is needed: without it the name would find this member and call itself forever.
void DisplayLevelShell::SetMovieA(GodID id) { ::SetMovieA(id); }
void DisplayLevelShell::SetMovieB(GodID id) { ::SetMovieB(id); }
// Read back from the movie module, so the shell keeps no copy that could disagree with it.
GodID DisplayLevelShell::movieA() const { return MovieRequestA(); }
GodID DisplayLevelShell::movieB() const { return MovieRequestB(); }

// Goes straight to the text manager, so it does not depend on a HUD being present.
void DisplayLevelShell::AddMessage(const char* text, int level, int flag) { textmanager::AddMessage(text, level, flag); }

// The last argument is dropped. The :: reaches the free function, which this member of the same
// name would otherwise hide.
void DisplayLevelShell::HudShowMessage(const char* text, int kind, float) { ::HudShowMessage(text, kind); }

void DisplayLevelShell::SetWeaponClass(int weaponType) {
    if (::Hud* hud = TheHud()) hud->SetWeaponClass(weaponType);
}

// Writes the count into the ammo element before starting the flash; the second argument is unused.
void DisplayLevelShell::FlashAmmo(int rounds, int) {
    ::Hud* hud = TheHud();
    if (!hud) return;
    // Room for any 32-bit count: -2147483648 takes 11 characters plus the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", rounds);
    hud->SetElementText(kHudAmmoText, text);
    hud->FlashAmmo();
}

void DisplayLevelShell::SetCrosshairMode(int mode) {
    if (::Hud* hud = TheHud()) hud->SetCrosshairMode(mode);
}

void DisplayLevelShell::SetActionIcon(int icon) {
    if (::Hud* hud = TheHud()) hud->SetActionIcon(icon);
}

// Any nonzero value enters the mode and zero leaves it. Leaving is skipped when the HUD is not in
// vehicle mode, so repeated calls with zero are harmless.
void DisplayLevelShell::EnterVehicleMode(int on) {
    ::Hud* hud = TheHud();
    if (!hud) return;
    if (!on) {
        if (hud->InVehicleMode()) hud->LeaveVehicleMode();
        return;
    }
    // The local player's vehicle, as a tank (the only kind with a display).
    const PlayerEntity* player = dynamic_cast<const PlayerEntity*>(LevelGlobalGet(0));
    // The cast gives null when slot 0 is empty or holds something other than a player. The mode is
    // still entered then, with a null vehicle.
    GameEntity* vehicle = player ? EntityFromHandleValue(player->m_vehicle) : nullptr;
    hud->EnterVehicleMode(1, vehicle, 1);
}

void DisplayLevelShell::ShowEnemyHit(bool on) {
    if (::Hud* hud = TheHud()) hud->ShowEnemyHit(on);
}

void DisplayLevelShell::ShowFriendlyCrosshair(bool on) {
    if (::Hud* hud = TheHud()) hud->ShowFriendlyCrosshair(on);
}

void DisplayLevelShell::SetElementAlpha(int element, float alpha) {
    if (::Hud* hud = TheHud()) hud->SetElementAlpha(element, alpha);
}

void DisplayLevelShell::FlashAmmoGroups() {
    if (::Hud* hud = TheHud()) hud->FlashAmmoGroups();
}

void DisplayLevelShell::InventoryHook(int type) {
    if (::Hud* hud = TheHud()) hud->InventoryHook(type);
}
// Translates a match element number into the HUD's own numbering. Without a HUD the number comes
// back unchanged, so a result equal to the input does not prove that a translation took place.
int DisplayLevelShell::HudElementOf(int matchElement) const {
    const ::Hud* hud = TheHud();
    return hud ? hud->FromMatchElement(matchElement) : matchElement;
}
void DisplayLevelShell::SetMountableWeapon(int value) {
    if (::Hud* hud = TheHud()) hud->SetMountableWeapon(value);
}
void DisplayLevelShell::ShowHitIndicator(GameEntity* attacker, const RwV3d* position) {
    if (::Hud* hud = TheHud()) hud->ShowHitIndicator(attacker, position);
}

// The HUD's arrows run out on their own clocks.
void DisplayLevelShell::ClearHitIndicator() {}

void DisplayLevelShell::SetElementVisible(int element, bool visible) {
    if (::Hud* hud = TheHud()) hud->SetElementVisible(element, visible);
}

// The HUD keeps no multiplayer layout words yet: the plain layout.
int DisplayLevelShell::HudModeWord() const { return 0; }
int DisplayLevelShell::HudVariantWord() const { return 0; }

// Without a HUD there is no mode to keep: it reads as playing.
void DisplayLevelShell::SetHudMode(int mode) {
    if (::Hud* hud = TheHud()) hud->SetHudMode(mode);
}
// A mode set while there was no HUD is not remembered: SetHudMode(2) followed by this call gives
// 0.
int DisplayLevelShell::HudMode() const {
    const ::Hud* hud = TheHud();
    return hud ? hud->HudMode() : 0;
}

void DisplayLevelShell::ShowNameTag(GameEntity* entity) {
    if (::Hud* hud = TheHud()) hud->TagPlayer(entity);
}

void DisplayLevelShell::ShowBuddyHealth(bool on, GameEntity* buddy) {
    if (::Hud* hud = TheHud()) hud->ShowBuddyHealth(on, buddy);
}

void DisplayLevelShell::SetBuddyHealthType(int kind) {
    if (::Hud* hud = TheHud()) hud->SetBuddyHealthType(kind);
}
