#pragma once
// The replicated state of the search-and-destroy bomb sites: the host owns
// each of the five records and its sequence; a client asks with message 20
// and applies the host's broadcast. States: 0 idle, 2 planting, 3 planted
// (fuse running), 4 defusing, 5 exploded.

#include "multiplayer/net_game_messages.h"
#include "platform/rw/rw_types.h"

#include <cstdint>

class cBitStream;

struct sNetBombState final : cNetGameMessage<20> {
    int slot = 0;
    int state = 0;
    float x = 0, y = 0, z = 0;
    int player = 0;
    int sequence = 0;
    void pack(cBitStream& s) override;
    void unpack(cBitStream& s) override;
};

class cNetBombStateTable {
public:
    static constexpr int kSites = 5;
    static constexpr float kFuseSeconds = 30.0f;
    static constexpr float kAbandonSeconds = 30.0f;
    static constexpr std::uint32_t kSyncBits = kSites * (8 + 8 + 8 + 96);

    struct Record {
        int state = 0;
        int sequence = 0;
        float changeTime = 0;
        int actor = 0;
        float fuse = 0;
        int planter = 0;
        RwV3d position{};
    };

    static bool IsArmed(int state) { return state == 3 || state == 4; }

    // The one way to change a site (no player: -1, the local slot acts).
    void requestSiteState(int slot, int state, const RwV3d* position);
    // Message 20 from a peer; the host takes the sender as the actor.
    void onMessage(int sender, const sNetBombState& m);
    // Every console's clock, and the host's fuses and abandoned actions
    // (frame time in 60 Hz units).
    void update(float frameTime);
    void reset();
    // The script's fuse: the replicated countdown is 30 s whatever it says.
    void declareBombPlanted(int slot);
    bool isPlayerPlanting(int player) const;
    bool isPlayerDefusing(int player) const;
    bool isPlayerPlantingOrDefusing(int player) const { return isPlayerPlanting(player) || isPlayerDefusing(player); }
    // The HUD's reading: for a player off the attacking team 0 reads 1 and 5 reads 6.
    int getSiteDisplayState(int slot, int team, bool sidesSwapped) const;
    // The first armed site (any state when asked) within the cylinder of
    // radius 100 and height 200 around the position; -1 none.
    int findSiteNear(const RwV3d& position, bool anyState) const;
    const Record& record(int slot) const { return m_records[slot < 0 || slot >= kSites ? 0 : slot]; }
    float clock() const { return m_clock; }
    int explosions() const { return m_explosions; }

    void packAll(cBitStream& s) const;
    static bool unpackAll(cBitStream& s, Record out[kSites]);
    void applyUnpacked(const Record in[kSites]);

    const char* lastText() const { return m_lastText; }

private:
    void hostChange(int slot, int state, int actor, const RwV3d& position, bool hasPosition);
    void applySiteState(int slot, int state, int player, int previous);
    void explode(int slot);
    static bool IsLegalMove(int from, int to);

    Record m_records[kSites];
    float m_clock = 0;
    int m_explosions = 0;
    char m_lastText[32] = {};
};
