#include "disctool/match_spawn_points.h"

#include "cmdstream/level_object_writer.h"

#include <array>
#include <cstdint>

namespace {

// Floor places clear of the level's soldiers, crates, guns and vehicles
// (x, z); a player stands 100 above the floor.
constexpr float kPlaces[kMatchExtraDeathmatchPoints][2] = {
    {450.0f, 60.0f},  {600.0f, 60.0f},  {470.0f, 240.0f},  {540.0f, 300.0f}, {470.0f, 370.0f},
    {600.0f, 380.0f}, {720.0f, 380.0f}, {720.0f, 220.0f},  {280.0f, 100.0f}, {100.0f, 180.0f},
    {300.0f, 250.0f}, {950.0f, 120.0f}, {950.0f, 330.0f},  {880.0f, 220.0f},
};
constexpr float kEye = 100.0f;
constexpr float kMiddleX = 600.0f;
constexpr std::uint32_t kFirstInstance = 0x300;
constexpr std::uint32_t kDeathmatch = 1, kTeamGames = 2 | 4 | 8 | 16, kEitherTeam = 6;

// Upright, looking along +x or -x, toward the middle section.
std::array<float, 12> TowardTheMiddle(float x, float z) {
    const float along = x < kMiddleX ? 1.0f : -1.0f;
    return {0.0f, 0.0f, -along, 0.0f, 1.0f, 0.0f, along, 0.0f, 0.0f, x, kEye, z};
}

}  // namespace

void AddMatchSpawnPoints(CommandStreamWriter& w) {
    w.Preallocate({{"cNetSpawnPoint", 2 * kMatchExtraDeathmatchPoints}});
    std::uint32_t instance = kFirstInstance;
    for (int i = 0; i < kMatchExtraDeathmatchPoints; ++i) {
        const float x = kPlaces[i][0], z = kPlaces[i][1];
        // The same place serves a deathmatch and, dealt in turn, one team.
        const std::uint32_t kinds[2][2] = {{kDeathmatch, kEitherTeam}, {kTeamGames, i % 2 == 0 ? 2u : 4u}};
        for (const auto& kind : kinds) {
            LevelObjectWriter point("cNetSpawnPoint", {instance++, 0, 0, 1});
            point.OwnU32(0, kind[0]).OwnU32(1, 7).OwnU32(2, kind[1]).Volume(0, 50.0f, 0.0f, 0.0f)
                .Placement(TowardTheMiddle(x, z));
            w.CreateInstance(false, point.Bytes());
        }
    }
}
