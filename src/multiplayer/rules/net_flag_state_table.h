#pragma once
// The replicated state of the two capture-the-flag flags: the host owns
// each record and its sequence; a client asks the host for a change with
// message 21 and applies what the host broadcasts. Flag 0 belongs to team
// 2, flag 1 to team 4. States: 0 at its base, 1 carried, 2 dropped.

#include "multiplayer/net_game_messages.h"
#include "platform/rw/rw_types.h"
#include "world/entity/entity_handle.h"
#include "world/proximity/trigger_ref.h"

#include <cstdint>

class cBitStream;
class GameEntity;
class Trigger;

struct sNetFlagState final : cNetGameMessage<21> {
    int flag = 0;
    int state = 0;
    float x = 0, y = 0, z = 0;
    int player = -1;  // -1 (sent as 16): an automatic change
    int sequence = 0;
    bool capture = false;
    void pack(cBitStream& s) override;
    void unpack(cBitStream& s) override;
};

class cNetFlagStateTable {
public:
    static constexpr int kFlags = 2;
    static constexpr float kReturnSeconds = 30.0f;
    static constexpr std::uint32_t kSyncBits = 2 * (8 + 8 + 8 + 96 + 1);

    struct Record {
        int state = 0;
        int sequence = 0;
        int carrier = -1;
        RwV3d position{};
        int syncFlag = 0;
        float returnTimer = 0;
    };

    static int ownerTeam(int flag) { return flag == 1 ? 4 : 2; }
    // The flag a player of the team carries.
    static int enemyFlagOf(int team) { return team == 2 ? 1 : 0; }

    // The one way to change a flag: the host applies and broadcasts it,
    // a client asks the host. Player -1: an automatic change.
    void setFlagState(int flag, int state, int player, const RwV3d* position, bool capture);
    // Message 21 from a peer (the sender as the host takes it).
    void onMessage(int sender, const sNetFlagState& m);
    // The host's returns of dropped flags (frame time in 60 Hz units).
    void update(float frameTime);
    void reset();
    bool isPlayerCarrying(int player) const;
    // The flags a leaving player carried are dropped where he was.
    void dropFlagsOf(int player, const RwV3d& position);
    const Record& record(int flag) const { return m_records[flag & 1]; }
    // The base of a flag declares its home; where the flag lies now: home
    // at its base, and home for a drop at the origin (within 0.001).
    void setHome(int flag, const RwV3d& home);
    RwV3d flagPosition(int flag) const;

    // For the synchronise message: written whole; read into a copy that
    // applyUnpacked takes.
    void packAll(cBitStream& s) const;
    static bool unpackAll(cBitStream& s, Record out[kFlags]);
    void applyUnpacked(const Record in[kFlags]);

    // The flags' bases and entities on this console: a base (an animated
    // trigger) declares itself in a capture-the-flag game; at round start
    // each base makes its flag entity, which lies where its flag lies.
    void declareFlagBase(int flag, Trigger* base, int gameType);
    // While the sides are swapped a base stands for the other flag.
    int flagIndexOfBase(const Trigger* base) const;
    void createFlags();
    // Every frame on every console of a capture-the-flag game: the flag the
    // local player carries is marked (entity flag 21), an uncarried flag
    // turns back to rest, and a dropped flag that has landed stops falling.
    void present();
    bool homesSwapped() const { return m_swapped; }
    GameEntity* flagEntity(int flag) const;
    Trigger* base(int flag) const { return flag >= 0 && flag < kFlags ? m_bases[flag].Get() : nullptr; }
    GameEntity* flagEntityCarriedBy(int player) const;
    // The avatar lets go of any flag it holds in its hand.
    void releaseFlagsHeldBy(GameEntity* holder) const;
    // The script's time-out of a dropped flag's entity: it goes home.
    void flagRenderTimeOut(const GameEntity* entity);

    // The console texts shown by the last change (tests and the demo log).
    const char* lastText() const { return m_lastText; }

private:
    // The host's change: record, scores, broadcast.
    void hostChange(int flag, int state, int player, const RwV3d& position, bool capture);
    // This console's side of a change: the text.
    // The base's objective: its marks cleared, its target and nag timer by the state.
    void markBase(int flag, int state, int player);
    void applyFlagState(int flag, int state, int player);
    // The two homes follow the sides: exchanged once while they are swapped.
    void followSides();
    // Whether the host takes a client's request as a move of the rules.
    bool isLegalMove(int flag, int state, int player, bool capture) const;

    void placeFlag(int flag);

    Record m_records[kFlags];
    RwV3d m_home[kFlags] = {};
    TriggerRef m_bases[kFlags];
    EntityHandle m_entities[kFlags] = {};
    const char* m_lastText = "";
    bool m_swapped = false;
};

// Sequences of the objective records compare modulo 256: 1 to 127 ahead
// is newer; a record unheard since reset (sequence 0) takes any.
bool IsNewerSequence(int incoming, int held);
// The host's next sequence of a record: 1..255, never 0 again.
int NextObjectiveSequence(int sequence);
// A sign and a 7-bit magnitude in 8 bits.
void WriteSignMagnitude8(cBitStream& s, int value);
int ReadSignMagnitude8(cBitStream& s);
