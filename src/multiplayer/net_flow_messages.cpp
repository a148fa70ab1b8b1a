/*
 * Packs and checks the settings and the flow messages that the ends of a networked game exchange.
 * The settings go out field by field in a fixed order and are read back in that same order before
 * their ranges are checked, so the pair must change together. Load level wraps them with the round
 * number and two flags, while synchronise hands its whole body to the game flow. Synchronise and
 * waiting for the host take effect during unpack; load level just fills its own members.
 */
#include "multiplayer/net_flow_messages.h"

#include "core/bit_stream.h"
#include "multiplayer/net_game_flow.h"

#include <cmath>

namespace {

constexpr int kMapRotationMax = 6;  // its field is the width of 6

}  // namespace

bool IsNetGameType(int type) {
    return type == eGameDeathmatch || type == eGameTeamDeathmatch || type == eGameCaptureTheFlag ||
           type == eGameSearchAndDestroy || type == eGameSupremacy;
}

// NaN would pass both comparisons below unchanged, so it is refused first. After that -5 becomes 0
// and 100000 becomes 86400.
bool ClampNetTime(float& seconds) {
    if (!std::isfinite(seconds)) return false;
    if (seconds < 0) seconds = 0;
    if (seconds > kNetTimeMaxSeconds) seconds = kNetTimeMaxSeconds;
    return true;
}

// The flag words shrink to one bit each, so any nonzero value arrives as 1.
void PackNetSettings(cBitStream& s, const sNetSessionSettings& t) {
    s.WriteBits(static_cast<std::uint32_t>(t.gameType), 5);
    s.WriteBool(t.word1 != 0);
    s.WriteBool(t.swapSides != 0);
    s.WriteBool(t.teamBalancing != 0);
    s.WriteBool(t.friendlyFire != 0);
    s.WriteFloat(t.timeLimit);
    s.WriteBool(t.word12 != 0);
    s.WriteBits(static_cast<std::uint32_t>(t.scoreLimit), BitWidth(kNetScoreLimitMax));
    s.WriteBits(static_cast<std::uint32_t>(t.word7), BitWidth(999));
    s.WriteBool(t.word8 != 0);
    s.WriteBits(static_cast<std::uint32_t>(t.mapRotation), BitWidth(kMapRotationMax));
    s.WriteBits(static_cast<std::uint32_t>(t.mapIndex), BitWidth(kNetMapIndexMax));
    s.WriteFloat(t.respawnTime);
}

bool UnpackNetSettings(cBitStream& s, sNetSessionSettings& t) {
    t.gameType = static_cast<std::int32_t>(s.ReadBits(5));
    t.word1 = s.ReadBool();
    t.swapSides = s.ReadBool();
    t.teamBalancing = s.ReadBool();
    t.friendlyFire = s.ReadBool();
    t.timeLimit = s.ReadFloat();
    t.word12 = s.ReadBool();
    t.scoreLimit = static_cast<std::int32_t>(s.ReadBits(BitWidth(kNetScoreLimitMax)));
    t.word7 = static_cast<std::int32_t>(s.ReadBits(BitWidth(999)));
    t.word8 = s.ReadBool();
    t.mapRotation = static_cast<std::int32_t>(s.ReadBits(BitWidth(kMapRotationMax)));
    t.mapIndex = static_cast<std::int32_t>(s.ReadBits(BitWidth(kNetMapIndexMax)));
    t.respawnTime = s.ReadFloat();
    // The map's four bits can carry 9 to 15, which are refused, while the limits further down are
    // held to their range.
    if (s.Overflowed() || !IsNetGameType(t.gameType) || t.mapIndex > kNetMapIndexMax) return false;
    if (!ClampNetTime(t.timeLimit) || !ClampNetTime(t.respawnTime)) return false;
    // 24 bits carry more than the limit's range.
    if (t.scoreLimit > kNetScoreLimitMax) t.scoreLimit = kNetScoreLimitMax;
    // Ten bits reach 1023.
    if (t.word7 > 999) t.word7 = 999;
    // Any other rotation keeps the map.
    if (t.mapRotation > 3) t.mapRotation = 0;
    return true;
}

void sNetFlowLoadLevel::pack(cBitStream& s) {
    PackNetSettings(s, settings);
    s.WriteBits(static_cast<std::uint32_t>(roundNumber), BitWidth(kNetRoundNumberMax));
    s.WriteBool(settingsChanged);
    s.WriteBool(sidesSwapped);
}

void sNetFlowLoadLevel::unpack(cBitStream& s) {
    ok = UnpackNetSettings(s, settings);
    roundNumber = static_cast<int>(s.ReadBits(BitWidth(kNetRoundNumberMax)));
    settingsChanged = s.ReadBool();
    sidesSwapped = s.ReadBool();
    // The ten-bit field can hold 1000 to 1023, which become 999 here.
    if (roundNumber > kNetRoundNumberMax) roundNumber = kNetRoundNumberMax;
}

void sNetFlowSynchronise::pack(cBitStream& s) { GetNetGameFlow().writeSynchronise(s); }

void sNetFlowSynchronise::unpack(cBitStream& s) { ok = GetNetGameFlow().readSynchronise(s); }

void sNetFlowWaitForHost::pack(cBitStream& s) { s.WriteBool(waiting); }

void sNetFlowWaitForHost::unpack(cBitStream& s) {
    waiting = s.ReadBool();
    ok = !s.Overflowed();
    // Applied after the overflow test, so a message cut short leaves the flow's waiting flag
    // alone.
    if (ok) GetNetGameFlow().setWaitingForHost(waiting);
}
