/*
 * Hands out the shell that level objects talk to, and implements the recording one used when none
 * is installed. Callers reach it through GetLevelShell and either write into its settings records
 * or call its setters. The recording shell turns most HUD calls into short text lines in a bounded
 * log, and keeps movie ids, the last attacker and the mode words as plain fields. Reset brings all
 * of that back to a known state.
 */
#include "levelobjects/level/level_shell.h"

#include "world/entity/game_entity.h"

#include <cstdarg>
#include <cstdio>

namespace {

constexpr std::size_t kLogLimit = 2048;
// The shell the game installs once at start-up; the recording one below is a test seam.
LevelShell* g_shell = nullptr;

}  // namespace

// The choice is made on each call, so a reference obtained before SetLevelShell still points at
// the earlier shell.
LevelShell& GetLevelShell() { return g_shell ? *g_shell : RecordingShell(); }
// Only the pointer is kept: the caller owns the shell and must keep it alive while it is
// installed. Null brings the recording shell back.
void SetLevelShell(LevelShell* shell) { g_shell = shell; }

RecordingLevelShell& RecordingShell() {
    // A test seam, and the shell while the game has installed none.
    static RecordingLevelShell shell;
    // Built on the first call and shared by all callers, so its log and records carry over between
    // uses until Reset.
    return shell;
}

// The settings records have members without initialisers, so Reset gives them their first defined
// values.
RecordingLevelShell::RecordingLevelShell() { Reset(); }

void RecordingLevelShell::Reset() {
    m_hud = HudLevelSettings{};
    // The line above zeroes the whole record, but a scale's neutral value is 1, so both entries of
    // each posture row are set again.
    for (auto& scale : m_hud.postureScale) scale[0] = scale[1] = 1.0f;
    m_display = DisplayShellSettings{};
    m_menu = MenuShellSettings{};
    movieA = movieB = GodID{};
    hud = true;
    lastHitAttacker = nullptr;
    modeWord = variantWord = 0;
    hudMode = 0;
    log.clear();
}

void RecordingLevelShell::Log(const char* format, ...) {
    // Once the log is full, new lines are dropped and the oldest ones stay, which bounds memory
    // over a long run.
    if (log.size() >= kLogLimit) return;
    // vsnprintf cuts longer text to 159 characters plus the terminator, so a long message is
    // logged only in part.
    char line[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    log.emplace_back(line);
}

void RecordingLevelShell::LoadFont(const char* name) { Log("font %s", name); }
void RecordingLevelShell::SetElementPosition(int e, float x, float y) { Log("pos %d %g,%g", e, x, y); }
void RecordingLevelShell::SetElementSize(int e, float w, float h) { Log("size %d %g,%g", e, w, h); }
void RecordingLevelShell::SetElementColour(int e, int r, int g, int b, int a) { Log("colour %d %d,%d,%d,%d", e, r, g, b, a); }
void RecordingLevelShell::SetElementGradient(int e, const ShellColour c[4]) {
    // Only corners 0 and 2 are logged; a difference in corner 1 or 3 does not show in the text.
    Log("gradient %d %d,%d,%d,%d %d,%d,%d,%d", e, c[0].r, c[0].g, c[0].b, c[0].a, c[2].r, c[2].g, c[2].b, c[2].a);
}
void RecordingLevelShell::SetElementRotation(int e, float degrees) {
    // The HUD keeps rotations below a full turn.
    if (degrees >= 360.0f) degrees -= 360.0f;
    Log("rotate %d %g", e, degrees);
}
void RecordingLevelShell::SetElementDepth(int e, float z) { Log("depth %d %g", e, z); }
void RecordingLevelShell::SetElementUserValue(int e, std::uint32_t word) { Log("user %d %08x", e, word); }
void RecordingLevelShell::SetQuadColours(int e, int alpha) { Log("quad %d %d", e, alpha); }
void RecordingLevelShell::SetElementPivot(int e, float x, float y, float z) { Log("pivot %d %g,%g,%g", e, x, y, z); }

// Both words must be non-zero: (5, 0) clears the slot just as (0, 0) does.
void RecordingLevelShell::SetMovieA(GodID id) { movieA = id.first && id.second ? id : GodID{}; }
void RecordingLevelShell::SetMovieB(GodID id) { movieB = id.first && id.second ? id : GodID{}; }
void RecordingLevelShell::HudShowMessage(const char* text, int kind, float time) {
    // Null text is logged as an empty string, since passing null to %s is undefined.
    Log("hudmsg %d %g %s", kind, time, text ? text : "");
}
void RecordingLevelShell::SetWeaponClass(int weaponType) { Log("weapon %d", weaponType); }
void RecordingLevelShell::FlashAmmo(int rounds, int clipSize) { Log("ammo %d/%d", rounds, clipSize); }
void RecordingLevelShell::SetCrosshairMode(int mode) { Log("crosshair %d", mode); }
void RecordingLevelShell::SetActionIcon(int icon) { Log("icon %d", icon); }
void RecordingLevelShell::EnterVehicleMode(int on) { Log("vehicle %d", on); }
void RecordingLevelShell::SetElementAlpha(int element, float alpha) { Log("alpha %d %.3f", element, static_cast<double>(alpha)); }
void RecordingLevelShell::FlashAmmoGroups() { Log("flashgroups"); }
void RecordingLevelShell::InventoryHook(int) { Log("inventory"); }
void RecordingLevelShell::SetMountableWeapon(int) { Log("mountable"); }
void RecordingLevelShell::ShowHitIndicator(GameEntity* attacker, const RwV3d* position) {
    // Stored on every call, so a hit given only by position also clears the previous attacker. The
    // pointer is not owned and can outlive its entity. When both arguments are given, the
    // attacker's handle is logged and the position ignored.
    lastHitAttacker = attacker;
    if (attacker)
        Log("hit %u", static_cast<unsigned>(attacker->GetHandle()));
    else if (position)
        Log("hit at %.1f,%.1f,%.1f", static_cast<double>(position->x), static_cast<double>(position->y),
            static_cast<double>(position->z));
    else
        Log("hit");
}
void RecordingLevelShell::ClearHitIndicator() { Log("hit clear"); }
void RecordingLevelShell::SetElementVisible(int element, bool visible) { Log("visible %d %d", element, visible ? 1 : 0); }
void RecordingLevelShell::ShowEnemyHit(bool on) { Log("enemyhit %d", on ? 1 : 0); }
void RecordingLevelShell::ShowFriendlyCrosshair(bool on) { Log("friendly %d", on ? 1 : 0); }
void RecordingLevelShell::ShowNameTag(GameEntity*) { Log("nametag"); }
void RecordingLevelShell::ShowBuddyHealth(bool on, GameEntity*) { Log("buddy %d", on ? 1 : 0); }
void RecordingLevelShell::SetBuddyHealthType(int kind) { Log("buddytype %d", kind); }
// The third argument is not recorded, so calls that differ only in it leave identical lines.
void RecordingLevelShell::AddMessage(const char* text, int level, int) { Log("message %d %s", level, text); }
