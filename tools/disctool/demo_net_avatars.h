#pragma once
// A match on the demo level (`disctool demo --net-avatars`): in place of the
// level's own player trigger a networked player trigger, which makes the
// local player when the host grants a spawn point; a networked soldier
// trigger, the template of the other players' soldiers; two deathmatch
// spawn points facing each other on the middle section; and a static camera
// above it that the dead watch from. Also the writer of the menu script
// (`--menu-script`) that plays the pages' calls.

#include "cmdstream/command_stream_writer.h"

#include <cstdint>
#include <string>

// The two spawn points (eye positions) and the static camera.
constexpr float kDemoNetSpawnA[3] = {400.0f, 100.0f, 170.0f};
constexpr float kDemoNetSpawnB[3] = {650.0f, 100.0f, 170.0f};
constexpr float kDemoNetCamera[3] = {600.0f, 400.0f, -200.0f};
// A deathmatch on this disc has two networked pickups more, after the
// match's own (the slots after theirs): the rifle's rounds, 60 behind each
// point.
constexpr int kDemoNetDeathmatchPickups = 2;
constexpr std::uint32_t kDemoNetDeathmatchPickupType = 2;
constexpr float kDemoNetDeathmatchPickupAt[kDemoNetDeathmatchPickups][3] = {
    {kDemoNetSpawnA[0] - 60.0f, 1.0f, kDemoNetSpawnA[2]}, {kDemoNetSpawnB[0] + 60.0f, 1.0f, kDemoNetSpawnB[2]}};
// The player weapon type of the teams' rifle (the soldiers' rifle, NPC
// definition 0, as the match maps it), which each respawn hands out.
constexpr int kDemoMatchRifleType = 8;

// The points stand pointsShiftZ further along z than those above (the
// match's second map moves them, so that where the players stand tells
// which map was loaded).
void AddDemoNetAvatarObjects(CommandStreamWriter& w, float pointsShiftZ = 0);

// The text of a menu script, a call a line ("FRAME CALL [ARGUMENTS]").
class MenuScriptWriter {
public:
    MenuScriptWriter& Comment(const std::string& text);
    MenuScriptWriter& Call(std::uint32_t frame, const std::string& call);
    MenuScriptWriter& Call(std::uint32_t frame, const std::string& call, int argument);
    MenuScriptWriter& Call(std::uint32_t frame, const std::string& call, int argument, int argument2);
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};
