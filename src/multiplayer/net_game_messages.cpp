/*
 * Turns the combat, spawning, chat and spectating messages into bits and back. Each pack and its
 * unpack must agree on fields, order and widths, because nothing on the wire marks where a field
 * begins. unpack first stores what arrived and then sets ok where a value can be out of range;
 * accepted() reports it, so a field may hold a bad value until that has been asked. Two helpers
 * translate between player weapon indices and NPC weapon numbers through one table.
 */
#include "multiplayer/net_game_messages.h"

#include <algorithm>

#include "core/bit_stream.h"

#include <cmath>
#include <initializer_list>

namespace {

constexpr int kHitLocations = 8;   // 0..8 have a multiplier of their own
constexpr int kDropTypeMax = 110;
constexpr int kSpawnPointMax = 150;
constexpr int kWeaponIndexCount = 38;

// Player weapon index -> NPC weapon definition.
constexpr int kWeaponIndexMap[kWeaponIndexCount] = {
    26, 2,  7,  8,  6,  16, 21, 1,  0,  25,  // 0..9
    28, 14, 10, 13, 22, 17, 4,  23, 24, 18,  // 10..19
    19, 5,  27, 9,  15, 20, -1, 11, 12, -1,  // 20..29
    -1, 29, -1, -1, -1, -1, -1, -1,          // 30..37
};

// Eight bits give at most 256 codes over 0..500, so damage arrives in steps of about two points.
// The range must match the ReadQuantised calls below.
void WriteDamage(cBitStream& s, float damage) { s.WriteQuantised(8, damage, 0.0f, kNetDamageMax); }

// Rejects NaN and infinity from a peer; one such coordinate would spread through every sum and
// distance it enters.
bool Finite(std::initializer_list<float> values) {
    for (float v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

}  // namespace

void sNetBulletHitLocal::pack(cBitStream& s) {
    WriteDamage(s, damage);
    s.WriteBits(static_cast<std::uint32_t>(hitLocation), 8);
    s.WriteBits(static_cast<std::uint32_t>(weaponType), 6);
}

void sNetBulletHitLocal::unpack(cBitStream& s) {
    damage = s.ReadQuantised(8, 0.0f, kNetDamageMax);
    hitLocation = static_cast<int>(s.ReadBits(8));
    weaponType = static_cast<int>(s.ReadBits(6));
    // The bits are read unsigned, so an upper bound is enough: 8 passes, 9 clears ok.
    ok = hitLocation <= kHitLocations;
}

void sNetBulletHitRemote::pack(cBitStream& s) {
    WriteDamage(s, damage);
    s.WriteBits(static_cast<std::uint32_t>(hitLocation), 8);
    s.WriteBits(static_cast<std::uint32_t>(weaponType), 6);
    s.WriteBits(static_cast<std::uint32_t>(victimIndex), 4);
}

void sNetBulletHitRemote::unpack(cBitStream& s) {
    damage = s.ReadQuantised(8, 0.0f, kNetDamageMax);
    hitLocation = static_cast<int>(s.ReadBits(8));
    weaponType = static_cast<int>(s.ReadBits(6));
    victimIndex = static_cast<int>(s.ReadBits(4));
    // victimIndex needs no test, since four bits hold exactly 0..15.
    ok = hitLocation <= kHitLocations;
}

void sNetGrenadeHitRemote::pack(cBitStream& s) {
    WriteDamage(s, damage);
    s.WriteFloat(x);
    s.WriteFloat(y);
    s.WriteFloat(z);
    s.WriteFloat(blast);
}

void sNetGrenadeHitRemote::unpack(cBitStream& s) {
    damage = s.ReadQuantised(8, 0.0f, kNetDamageMax);
    x = s.ReadFloat();
    y = s.ReadFloat();
    z = s.ReadFloat();
    blast = s.ReadFloat();
    // Damage is bounded by its quantised range; the raw floats are what can arrive as NaN or
    // infinity.
    ok = Finite({x, y, z, blast});
}

void sNetSpawnRequest::pack(cBitStream& s) { s.WriteBits(static_cast<std::uint32_t>(team), 3); }

void sNetSpawnRequest::unpack(cBitStream& s) {
    team = static_cast<int>(s.ReadBits(3));
    // Three bits can carry 0..7, and of those 0, 3, 5, 6 and 7 are refused.
    ok = IsNetTeam(team);
}

void sNetSpawnGrant::pack(cBitStream& s) {
    // Both directions take the width from kSpawnPointMax, so a change of that constant can change
    // the wire format.
    s.WriteBits(static_cast<std::uint32_t>(spawnPoint), BitWidth(kSpawnPointMax));
    s.WriteBits(static_cast<std::uint32_t>(team), 3);
}

void sNetSpawnGrant::unpack(cBitStream& s) {
    spawnPoint = static_cast<int>(s.ReadBits(BitWidth(kSpawnPointMax)));
    team = static_cast<int>(s.ReadBits(3));
    ok = IsNetTeam(team);
}

void sNetDeathByBullet::pack(cBitStream& s) {
    WriteDamage(s, damage);
    s.WriteBits(static_cast<std::uint32_t>(hitLocation), 8);
    s.WriteBits(static_cast<std::uint32_t>(weaponType), 5);
    s.WriteBits(static_cast<std::uint32_t>(killerIndex), 4);
    s.WriteBits(static_cast<std::uint32_t>(dropType), BitWidth(kDropTypeMax));
}

void sNetDeathByBullet::unpack(cBitStream& s) {
    damage = s.ReadQuantised(8, 0.0f, kNetDamageMax);
    hitLocation = static_cast<int>(s.ReadBits(8));
    weaponType = static_cast<int>(s.ReadBits(5));
    killerIndex = static_cast<int>(s.ReadBits(4));
    dropType = static_cast<int>(s.ReadBits(BitWidth(kDropTypeMax)));
    // The drop type needs seven bits for 110, which can also carry 111..127, hence its own upper
    // bound.
    ok = hitLocation <= kHitLocations && dropType <= kDropTypeMax;
}

void sNetDeathByGrenade::pack(cBitStream& s) {
    WriteDamage(s, damage);
    s.WriteFloat(x);
    s.WriteFloat(y);
    s.WriteFloat(z);
    s.WriteFloat(blast);
    s.WriteBits(static_cast<std::uint32_t>(killerIndex), 8);
    s.WriteBits(static_cast<std::uint32_t>(dropType), BitWidth(kDropTypeMax));
}

void sNetDeathByGrenade::unpack(cBitStream& s) {
    damage = s.ReadQuantised(8, 0.0f, kNetDamageMax);
    x = s.ReadFloat();
    y = s.ReadFloat();
    z = s.ReadFloat();
    blast = s.ReadFloat();
    killerIndex = static_cast<int>(s.ReadBits(8));
    dropType = static_cast<int>(s.ReadBits(BitWidth(kDropTypeMax)));
    // Eight bits carry a killer of up to 255; only 0..15 are players.
    ok = Finite({x, y, z, blast}) && killerIndex < 16 && dropType <= kDropTypeMax;
}

void sNetRespawned::pack(cBitStream& s) {
    s.WriteBits(static_cast<std::uint32_t>(team), 3);
    s.WriteBits(static_cast<std::uint32_t>(weaponIndex), 5);
}

void sNetRespawned::unpack(cBitStream& s) {
    team = static_cast<int>(s.ReadBits(3));
    weaponIndex = static_cast<int>(s.ReadBits(5));
    // Stricter than IsNetTeam: a player who has respawned must be on a side, so team 1 is refused.
    ok = team == 2 || team == 4;
}

void sNetGrenadeThrown::pack(cBitStream& s) {
    // The order of this list is the wire order, and the list in unpack has to follow it.
    for (float v : {px, py, pz, vx, vy, vz}) s.WriteFloat(v);
    s.WriteBool(throwMode);
    s.WriteBits(static_cast<std::uint32_t>(weaponType), 8);
}

void sNetGrenadeThrown::unpack(cBitStream& s) {
    // The list holds pointers, because a list of the floats themselves would give the loop copies
    // to fill.
    for (float* v : {&px, &py, &pz, &vx, &vy, &vz}) *v = s.ReadFloat();
    throwMode = s.ReadBool();
    weaponType = static_cast<int>(s.ReadBits(8));
    ok = Finite({px, py, pz, vx, vy, vz});
}

void sNetSpectate::pack(cBitStream& s) { s.WriteBool(spectating); }

// ok keeps its initial true, since a single bit has no value out of range.
void sNetSpectate::unpack(cBitStream& s) { spectating = s.ReadBool(); }

void sNetVoiceStatus::pack(cBitStream& s) {
    for (bool f : flags) s.WriteBool(f);
}

void sNetVoiceStatus::unpack(cBitStream& s) {
    for (bool& f : flags) f = s.ReadBool();
}

void sNetSoldierState::pack(cBitStream& s) {
    s.WriteBits(first, 16);
    s.WriteRanged(angle, 0, 628);
    s.WriteBits(second, 16);
    s.WriteRanged(index, 0, 15);
    s.WriteBool(flag);
    for (std::uint32_t w : words) s.WriteBits(w, 32);
}

void sNetSoldierState::unpack(cBitStream& s) {
    first = s.ReadBits(16);
    angle = s.ReadRanged(0, 628);
    second = s.ReadBits(16);
    index = s.ReadRanged(0, 15);
    flag = s.ReadBool();
    for (std::uint32_t& w : words) w = s.ReadBits(32);
}

bool IsFinite3(float x, float y, float z) { return Finite({x, y, z}); }

int WeaponIndexToNpcWeapon(int index) {
    // An index outside the table and an empty slot both give -1, so the caller cannot tell them
    // apart.
    return index >= 0 && index < kWeaponIndexCount ? kWeaponIndexMap[index] : -1;
}

// Linear search, lowest index first: NPC weapon 14 is found at index 11.
int NpcWeaponToWeaponIndex(int npcWeapon) {
    for (int i = 0; i < kWeaponIndexCount; ++i)
        if (kWeaponIndexMap[i] == npcWeapon) return i;
    return -1;
}

void sNetChat::pack(cBitStream& s) {
    // Longer text is sent cut to 128 characters, not refused, so the length fits its byte.
    const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), kMaxChars));
    s.WriteBits(n, 8);
    // The cast to an unsigned byte stops a negative char from being sign-extended into the upper
    // bits.
    for (std::uint32_t i = 0; i < n; ++i) s.WriteBits(static_cast<std::uint8_t>(text[i]), 8);
}

void sNetChat::unpack(cBitStream& s) {
    const std::uint32_t n = s.ReadBits(8);
    char buffer[kMaxChars + 1] = {};
    for (std::uint32_t i = 0; i < n; ++i) {
        const auto c = static_cast<char>(s.ReadBits(8));
        if (i < kMaxChars) buffer[i] = c;
    }
    // With n = 200 the terminator lands at index 128, the last element. assign then stops at the
    // first zero byte, so a zero inside the text ends it early.
    buffer[std::min(n, kMaxChars)] = '\0';
    text.assign(buffer);
    ok = !s.Overflowed();
}
