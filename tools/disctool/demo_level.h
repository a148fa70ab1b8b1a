#pragma once
// The demo level MP_1: its command streams (GLOBAL.DFF, LEVEL.DFF,
// GODDATA.DFF), its level record stream (LEVEL.RWS: the level texture
// dictionary, the sky, the memory split, the lighting zones, animated
// textures) and its sections (SECTIONS\S_1.RWS .. S_n.RWS, each a tiled
// floor of its own world and dictionary, and a collision world of that floor
// with a crate, a step, a ramp and a wall, side by side along x), with its
// clump bank 0 (Clumps\cbank_00.bin, which the level loads as it starts), as
// files below a folder to be packed.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CommandStreamWriter;

struct DemoLevelFile {
    std::string path;  // '/'-separated, relative to the disc root
    std::vector<std::uint8_t> bytes;
};

struct DemoLevelOptions {
    int sections = 3;         // 1 to 4
    int tilesPerSide = 24;    // each section's floor: tilesPerSide^2 quads
    int collisionTilesPerSide = 12;  // each section's collision floor, in quads a side
    float sectionWidth = 400;  // along x
    // The visibility table's form: 0 short, else the long form's version.
    std::uint32_t visibilityVersion = 0x10003;
    // The player trigger (and its ride); without it nothing moves the
    // level camera but the host's view.
    bool player = true;
    // Above 0: the level's script quits the level (QuitLevel) this many
    // frames after it starts, so that the level ends through the quit path.
    int quitLevelFrames = 0;
    // When set, LEVEL.DFF holds these objects in place of the demo's; its
    // animation bank slots, banks, sounds and HUD stay.
    std::function<void(CommandStreamWriter&)> objects{};
    // When set, database records of the level's own, at the end of
    // GODDATA.DFF.
    std::function<void(CommandStreamWriter&)> records{};
    // With netAvatars (below): the spawn points of a match of up to sixteen
    // (match_spawn_points.h).
    bool matchPoints = false;
    // A match's avatars in place of the player trigger: the networked
    // player and soldier triggers, two spawn points and a static camera
    // (demo_net_avatars.h).
    bool netAvatars = false;
    // With netAvatars: how much further along z the two deathmatch points
    // stand (the second map's LEVEL.DFF sets it).
    float netPointsShiftZ = 0;
    // Lines appended at the end of the level's script image: natives and
    // messages of the campaign's levels that the match's image leaves out.
    std::string imageLines{};
    // The level's scene map record (empty: none).
    std::vector<std::uint8_t> sceneMap{};
};

// With netAvatars the disc also holds the match's level as this second
// map (map index 1), for a map vote to choose: the same level with its two
// deathmatch points this much further along z.
constexpr const char* kDemoSecondMatchMap = "MP_2";
constexpr float kDemoSecondMatchMapShiftZ = 50.0f;

// The level script image's native and message lines of the quit, after the
// cover fight's (native 34, message 29); the mission's and the mounted gun's
// follow.
constexpr int kDemoQuitLevelNative = 35;
constexpr int kDemoQuitDueMessage = 30;

// The demo's performer: a crate placed by the level's test trigger that
// plays its bow (the clip) between two performances; the bow sounds its
// alias, which the demo's database does not hold.
constexpr const char* kDemoBowClip = "MP_BOW.ANM";
constexpr const char* kDemoBowSoundKey = "Demo+Sounds+Bow";

std::vector<DemoLevelFile> BuildDemoLevel(const DemoLevelOptions& options = {});
// The level script image's text: its natives and messages by name and
// index, for scripts that call them by name.
std::string DemoLevelImageLines();
// The payloads of the records of a type in a level record stream.
std::vector<std::vector<std::uint8_t>> LevelRecordPayloads(const std::vector<std::uint8_t>& stream, std::uint32_t type);
// A level record: {type, size, payload}.
void AppendLevelRecord(std::vector<std::uint8_t>& out, std::uint32_t type, const std::vector<std::uint8_t>& payload);
// The 28-byte game data record header followed by a body, as one 1817 payload.
std::vector<std::uint8_t> GameDataRecord(std::uint32_t kind, std::uint32_t word1, const std::vector<std::uint8_t>& body,
                                         std::uint32_t word6 = 0);
// Writes the files below root; false with a message on failure.
bool WriteDemoLevel(const std::string& root, std::string& error, const DemoLevelOptions& options = {});
// Writes what build makes below root; false with a message when a file
// cannot be written or a demo script is refused (DemoScriptError).
bool WriteDemoFiles(const std::string& root, std::string& error,
                    const std::function<std::vector<DemoLevelFile>()>& build);
