#pragma once
// The session's one vote: any player calls a vote to change the map, the
// game type or to kick a player; the host counts the answers (the caller's
// call is one for), ends the vote after 60 s or when every player answered
// and tells everybody the result. Clients mirror it for display.

#include "multiplayer/net_game_messages.h"

#include <cstddef>
#include <cstdint>

class cBitStream;

struct sNetVoteCall final : cNetGameMessage<28> {
    int kind = 0;
    std::int32_t target = 0;
    std::uint32_t voteId = 0;
    std::int32_t callerIndex = 0;
    void pack(cBitStream& s) override;
    void unpack(cBitStream& s) override;
};

struct sNetVoteResponse final : cNetGameMessage<29> {
    bool yes = false;
    std::uint32_t voteId = 0;
    void pack(cBitStream& s) override;
    void unpack(cBitStream& s) override;
};

struct sNetVoteEnd final : cNetGameMessage<30> {
    int votesFor = 0;
    int votesAgainst = 0;
    std::uint32_t voteId = 0;
    void pack(cBitStream& s) override;
    void unpack(cBitStream& s) override;
};

class cNetVoteState {
public:
    static constexpr float kVoteSeconds = 60.0f;
    static constexpr int kMapCount = 8;

    void reset();
    void update(float frameTime);
    int localVoteCall(int kind, std::int32_t target);
    // A call from the sender (the host takes the sender as the caller).
    int remoteVoteCall(int sender, const sNetVoteCall& m);
    void localVoteRespond(bool yes);
    void remoteVoteRespond(int sender, bool yes, std::uint32_t voteId);
    void localVoteEnd();
    void remoteVoteEnd(int votesFor, int votesAgainst, std::uint32_t voteId);
    void applyResult();
    // Whether a call's kind and target make a vote (the session's players
    // for a kick).
    static bool IsValidCall(int kind, std::int32_t target, std::uint16_t players);

    int kind() const { return m_kind; }
    std::int32_t target() const { return m_target; }
    std::uint32_t voteId() const { return m_voteId; }
    int votesFor() const { return m_for; }
    int votesAgainst() const { return m_against; }
    int voterCount() const { return m_voterCount; }
    bool hasVoted() const { return m_hasVoted; }
    int lastKind() const { return m_lastKind; }
    std::int32_t lastTarget() const { return m_lastTarget; }
    int lastFor() const { return m_lastFor; }
    int lastAgainst() const { return m_lastAgainst; }
    const char* lastCallerName() const { return m_lastCallerName; }
    const char* callerName() const { return m_callerName; }
    float resultTimer() const { return m_resultTimer; }
    void clearResult() { m_resultTimer = 0; }
    float timeLeft() const { return m_timeLeft; }

private:
    void startOnHost(int kind, std::int32_t target, const char* caller, int callerIndex);

    int m_kind = -1;
    std::int32_t m_target = 0;
    std::uint32_t m_voteId = 0;
    float m_timeLeft = 0;
    int m_for = 0;
    int m_against = 0;
    int m_voterCount = 0;
    char m_callerName[32] = {};
    bool m_hasVoted = true;
    // The host's record of who has answered the running vote.
    std::uint16_t m_answered = 0;
    int m_lastKind = -1;
    std::int32_t m_lastTarget = 0;
    int m_lastFor = 0;
    int m_lastAgainst = 0;
    char m_lastCallerName[32] = {};
    float m_resultTimer = 0;
};

// The pages' operations on the session's vote.
int CallVote(int kind, int target);
bool IsVoteIdle();
bool CanCastVote();
void CastVote(bool yes);
bool HasVoteResult();
void ClearVoteResult();
int GetVoteKind();
int GetVoteTarget();
int GetLastVoteKind();
int GetLastVoteTarget();
void GetLastVoteCounts(int* votesFor, int* votesAgainst);
// A copy of the last vote's caller's name (at most size - 1 bytes).
void GetLastVoteCallerName(char* out, std::size_t size);
