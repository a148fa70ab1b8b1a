#pragma once
// The game messages of combat, spawning and spectating, with their wire
// forms: each packs its fields behind its id and reads them back, and says
// after reading whether every field was in its range. The flow's messages
// are in net_flow_messages.h, the player state in net_player_state.h.

#include "tnet/net_message.h"

#include <cstdint>
#include <string>

class cBitStream;

// A message class of id Id; unpack clears ok when a field is out of range.
template <int Id>
class cNetGameMessage : public cNetMessage {
public:
    static constexpr int kId = Id;
    int getId(std::uint16_t) override { return Id; }
    bool accepted() const override { return ok; }

protected:
    bool ok = true;
};

// Damage of the hit messages: 8 bits over 0..500, the code truncated.
constexpr float kNetDamageMax = 500.0f;

struct sNetBulletHitLocal final : cNetGameMessage<1> {
    float damage = 0;
    int hitLocation = 0;
    int weaponType = 0;
    void setDamage(float value) { damage = value < kNetDamageMax ? value : kNetDamageMax; }
    void pack(cBitStream& s) override;
    void unpack(cBitStream& s) override;
};

struct sNetBulletHitRemote final : cNetGameMessage<2> {
    float damage = 0;
    int hitLocation = 0;
    int weaponType = 0;
    int victimIndex = 0;
    void setDamage(float value) { damage = value < kNetDamageMax ? value : kNetDamageMax; }
    void pack(cBitStream& s) override;
    void unpack(cBitStream& s) override;
};

struct sNetGrenadeHitRemote final : cNetGameMessage<3> {
    float damage = 0;
    float x = 0, y = 0, z = 0;
    float blast = 0;
    void pack(cBitStream& s) override;
    void unpack(cBitStream& s) override;
};

struct sNetSpawnRequest final : cNetGameMessage<8> {
    int team = 1;
    void pack(cBitStream& s) override;
    void unpack(cBitStream& s) override;
};

struct sNetSpawnGrant final : cNetGameMessage<9> {
    int spawnPoint = 0;
    int team = 2;
    void pack(cBitStream& s) override;
    void unpack(cBitStream& s) override;
};

struct sNetDeathByBullet final : cNetGameMessage<10> {
    float damage = 0;
    int hitLocation = 0;
    int weaponType = 0;  // 5 bits on the wire: 32..38 lose their top bit
    int killerIndex = 0;
    int dropType = 0;
    void pack(cBitStream& s) override;
    void unpack(cBitStream& s) override;
};

struct sNetDeathByGrenade final : cNetGameMessage<11> {
    float damage = 0;
    float x = 0, y = 0, z = 0;
    float blast = 0;
    int killerIndex = 0;
    int dropType = 0;
    void pack(cBitStream& s) override;
    void unpack(cBitStream& s) override;
};

struct sNetRespawned final : cNetGameMessage<12> {
    int team = 2;
    int weaponIndex = 0;
    void pack(cBitStream& s) override;
    void unpack(cBitStream& s) override;
};

struct sNetGrenadeThrown final : cNetGameMessage<14> {
    float px = 0, py = 0, pz = 0;
    float vx = 0, vy = 0, vz = 0;
    bool throwMode = false;
    int weaponType = 0;
    void pack(cBitStream& s) override;
    void unpack(cBitStream& s) override;
};

struct sNetSpectate final : cNetGameMessage<19> {
    bool spectating = false;
    void pack(cBitStream& s) override;
    void unpack(cBitStream& s) override;
};

struct sNetVoiceStatus final : cNetGameMessage<32> {
    bool flags[3] = {};
    void pack(cBitStream& s) override;
    void unpack(cBitStream& s) override;
};

// A soldier's whole state: never sent by this program, and dropped
// unread by its handler.
struct sNetSoldierState final : cNetGameMessage<33> {
    static constexpr int kWords = 157;
    std::uint32_t first = 0;
    int angle = 0;  // 0..628
    std::uint32_t second = 0;
    int index = 0;  // 0..15
    bool flag = false;
    std::uint32_t words[kWords] = {};
    void pack(cBitStream& s) override;
    void unpack(cBitStream& s) override;
};

// A line of chat: a length byte and that many bytes, at most 128. A longer
// length from a peer is read in full, so the stream stays in step, and cut
// to 128; a text running past the packet's end drops the message.
struct sNetChat final : cNetGameMessage<31> {
    static constexpr std::uint32_t kMaxChars = 128;
    std::string text;
    void pack(cBitStream& s) override;
    void unpack(cBitStream& s) override;
};

// Whether all three are finite (positions from a peer).
bool IsFinite3(float x, float y, float z);

// The NPC weapon a player weapon index stands for (-1: none, and for an
// index outside 0..37), and back: the first index holding it, or -1.
int WeaponIndexToNpcWeapon(int index);
int NpcWeaponToWeaponIndex(int npcWeapon);

// Teams on the wire: 1 none yet, 2 and 4 the two sides.
inline bool IsNetTeam(int team) { return team == 1 || team == 2 || team == 4; }
