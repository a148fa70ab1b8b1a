/*
 * Runs one vote at a time, with the host as its owner and m_kind -1 meaning that none is open. A
 * client's call goes to player 0; the host starts the vote and sends it to the other players, the
 * caller included. Answers reach the host, which closes the vote in update when the time is up or
 * enough have answered, and sends the counts. Both sides then finish through applyResult, which
 * raises the vote id, so messages of a finished vote no longer match.
 */
#include "multiplayer/rules/net_vote_state.h"

#include "core/bit_stream.h"
#include "core/loc_text.h"
#include "levelobjects/level/level_shell.h"
#include "multiplayer/net_flow_messages.h"
#include "multiplayer/net_game_session.h"
#include "tnet/net_messenger.h"
#include "tnet/player_mask.h"

#include <cstdio>
#include <string>

namespace {

void Show(const char* text) {
    GetLevelShell().AddMessage(text, 1, 0);
    GetNetGameSession().log("%s\n", text);
}

void ShowKey(const char* key) { Show(LocText(key).c_str()); }

// The reference to the array keeps its size, so sizeof gives 32 and longer names are cut to 31
// characters.
void CopyName(char (&out)[32], const char* name) { std::snprintf(out, sizeof out, "%s", name ? name : ""); }

}  // namespace

void sNetVoteCall::pack(cBitStream& s) {
    s.WriteRanged(kind, 0, 3);
    s.WriteBits(static_cast<std::uint32_t>(target), 32);
    s.WriteBits(voteId, 32);
    s.WriteBits(static_cast<std::uint32_t>(callerIndex), 32);
}

void sNetVoteCall::unpack(cBitStream& s) {
    // The fields are read in the order pack wrote them. The full mask in the check below lets any
    // slot from 1 to 15 through as a kick target.
    kind = s.ReadRanged(0, 3);
    target = static_cast<std::int32_t>(s.ReadBits(32));
    voteId = s.ReadBits(32);
    callerIndex = static_cast<std::int32_t>(s.ReadBits(32));
    // The kick's target is checked against the session by the handler.
    ok = cNetVoteState::IsValidCall(kind, target, 0xFFFF);
}

void sNetVoteResponse::pack(cBitStream& s) {
    s.WriteBool(yes);
    s.WriteBits(voteId, 32);
}

void sNetVoteResponse::unpack(cBitStream& s) {
    yes = s.ReadBool();
    voteId = s.ReadBits(32);
}

void sNetVoteEnd::pack(cBitStream& s) {
    s.WriteBits(static_cast<std::uint32_t>(votesFor), 8);
    s.WriteBits(static_cast<std::uint32_t>(votesAgainst), 8);
    s.WriteBits(voteId, 32);
}

void sNetVoteEnd::unpack(cBitStream& s) {
    votesFor = static_cast<int>(s.ReadBits(8));
    votesAgainst = static_cast<int>(s.ReadBits(8));
    voteId = s.ReadBits(32);
}

bool cNetVoteState::IsValidCall(int kind, std::int32_t target, std::uint16_t players) {
    switch (kind) {
        case 0: return target >= 0 && target < kMapCount;
        case 1: return target == 1 || target == 2 || target == 4 || target == 8 || target == 16;
        // Slot 0 is the host, so no vote can be called to kick him.
        case 2: return target >= 1 && target < 16 && (players & PlayerBit(target));
        default: return false;
    }
}

void cNetVoteState::reset() {
    *this = cNetVoteState{};
}

void cNetVoteState::startOnHost(int kind, std::int32_t target, const char* caller, int callerIndex) {
    cNetGameSession& session = GetNetGameSession();
    m_kind = kind;
    m_target = target;
    m_against = 0;
    // The caller counts as a yes and is marked as having answered. The number of voters is taken
    // now: in a game of 5 the vote closes early after four more answers. m_hasVoted is left to the
    // two callers, because it concerns this console's own player.
    m_for = 1;
    m_voterCount = session.getPlayerCount();
    CopyName(m_callerName, caller);
    m_timeLeft = kVoteSeconds;
    m_answered = static_cast<std::uint16_t>(PlayerBit(callerIndex));
}

int cNetVoteState::localVoteCall(int kind, std::int32_t target) {
    cNetGameSession& session = GetNetGameSession();
    if (!IsValidCall(kind, target, session.playerMask())) return 0;
    cNetMessenger* messenger = session.messenger();
    sNetVoteCall m;
    m.kind = kind;
    m.target = target;
    m.voteId = m_voteId;
    if (session.isHosting()) {
        if (m_kind != -1) return -1;
        startOnHost(kind, target, session.playerProfileName(), 0);
        m_hasVoted = true;
        m.callerIndex = 0;
        session.log("Vote called by the host: kind %d target %d\n", kind, target);
        return messenger ? static_cast<int>(messenger->sendGuaranteedUnordered(&m, session.otherPlayers())) : 0;
    }
    m.callerIndex = session.getLocalPlayerIndex();
    // m_kind stays -1 on a client until the host's broadcast comes back, so the vote opens here
    // only if the host accepts it.
    m_hasVoted = true;
    return messenger ? static_cast<int>(messenger->sendGuaranteedUnordered(&m, PlayerBit(0))) : 0;
}

int cNetVoteState::remoteVoteCall(int sender, const sNetVoteCall& m) {
    cNetGameSession& session = GetNetGameSession();
    if (session.isHosting()) {
        if (m_kind != -1 || !IsPlayerIndex(sender) || !IsValidCall(m.kind, m.target, session.playerMask())) return -1;
        // The caller is who sent the call, whatever it names.
        startOnHost(m.kind, m.target, session.playerName(sender), sender);
        // The host's own player has not answered yet when somebody else called the vote.
        m_hasVoted = false;
        sNetVoteCall out;
        out.kind = m_kind;
        out.target = m_target;
        out.voteId = m_voteId;
        out.callerIndex = sender;
        if (session.messenger()) session.messenger()->sendGuaranteedUnordered(&out, session.otherPlayers());
        ShowKey("Vote called");
        return 0;
    }
    // An id below the held one belongs to a finished vote. A higher one is accepted and taken
    // over, which brings a client that missed earlier votes into step with the host.
    if (m.voteId < m_voteId || !IsValidCall(m.kind, m.target, session.playerMask())) return -1;
    m_kind = m.kind;
    m_target = m.target;
    m_voteId = m.voteId;
    m_hasVoted = m.callerIndex == session.getLocalPlayerIndex();
    CopyName(m_callerName, IsPlayerIndex(m.callerIndex) ? session.playerName(m.callerIndex) : "");
    ShowKey("Vote called");
    return 0;
}

void cNetVoteState::localVoteRespond(bool yes) {
    if (m_hasVoted || m_kind == -1) return;
    cNetGameSession& session = GetNetGameSession();
    if (session.isHosting()) {
        (yes ? m_for : m_against) += 1;
        // The host's answer is counted directly, with no message, and marked under bit 0 like a
        // remote one.
        m_answered = static_cast<std::uint16_t>(m_answered | PlayerBit(0));
    } else {
        sNetVoteResponse m;
        m.yes = yes;
        m.voteId = m_voteId;
        if (session.messenger()) session.messenger()->sendGuaranteedUnordered(&m, PlayerBit(0));
    }
    m_hasVoted = true;
}

void cNetVoteState::remoteVoteRespond(int sender, bool yes, std::uint32_t voteId) {
    // The id must match exactly: an answer to vote 4 that arrives when 5 is current would
    // otherwise count for the wrong question.
    if (m_kind == -1 || voteId != m_voteId || !IsPlayerIndex(sender)) return;
    // One answer per player per vote.
    if (m_answered & PlayerBit(sender)) return;
    m_answered = static_cast<std::uint16_t>(m_answered | PlayerBit(sender));
    (yes ? m_for : m_against) += 1;
}

void cNetVoteState::update(float frameTime) {
    if (!GetNetGameSession().isHosting()) return;
    // Only the host closes a vote; clients wait for its message. Frame time is in 60 Hz units, so
    // 60 of them take one second off.
    if (m_kind != -1 && m_timeLeft > 0) {
        m_timeLeft -= frameTime / 60.0f;
        if (m_timeLeft <= 0 ||
            static_cast<std::uint32_t>(m_for + m_against) >= static_cast<std::uint32_t>(m_voterCount))
            localVoteEnd();
    }
    if (m_resultTimer > 0) m_resultTimer -= frameTime / 60.0f;
}

void cNetVoteState::localVoteEnd() {
    cNetGameSession& session = GetNetGameSession();
    sNetVoteEnd m;
    m.votesFor = m_for;
    m.votesAgainst = m_against;
    m.voteId = m_voteId;
    if (session.messenger()) session.messenger()->sendGuaranteedUnordered(&m, session.otherPlayers());
    char text[160];
    std::snprintf(text, sizeof text, "%s%d%s%d", LocText("Voting complete - for: ").c_str(), m_for,
                  LocText(" against: ").c_str(), m_against);
    Show(text);
    // A tie fails: 2 for and 2 against leaves the result timer at 0, and HasVoteResult then
    // reports nothing. The end message above had to be filled before applyResult, which moves the
    // id on.
    const bool passed = m_against < m_for;
    applyResult();
    m_resultTimer = passed ? kVoteSeconds : 0.0f;
}

void cNetVoteState::remoteVoteEnd(int votesFor, int votesAgainst, std::uint32_t voteId) {
    // A repeated end message is dropped here, since applyResult has already raised the held id
    // above it.
    if (voteId < m_voteId) return;
    m_for = votesFor;
    m_against = votesAgainst;
    ShowKey("Voting complete");
    applyResult();
}

void cNetVoteState::applyResult() {
    // The vote is copied to the last-vote fields before m_kind is cleared, so the result can still
    // be read while a new vote runs. m_hasVoted keeps its old value until the next vote sets it.
    m_lastKind = m_kind;
    m_lastTarget = m_target;
    m_lastFor = m_for;
    m_lastAgainst = m_against;
    CopyName(m_lastCallerName, m_callerName);
    m_kind = -1;
    m_answered = 0;
    ++m_voteId;
    GetNetGameSession().log("Vote ended: kind %d target %d for %d against %d\n", m_lastKind, m_lastTarget, m_lastFor,
                            m_lastAgainst);
}

int CallVote(int kind, int target) {
    cNetVoteState& vote = GetNetGameSession().vote();
    // A vote already open gives 0, the same as an invalid call, so a caller cannot tell the two
    // apart.
    return vote.kind() == -1 ? vote.localVoteCall(kind, target) : 0;
}

bool IsVoteIdle() { return GetNetGameSession().vote().kind() == -1; }

bool CanCastVote() {
    const cNetVoteState& vote = GetNetGameSession().vote();
    return vote.kind() != -1 && !vote.hasVoted();
}

void CastVote(bool yes) {
    if (CanCastVote()) GetNetGameSession().vote().localVoteRespond(yes);
}

// True on the host alone, and only for a limited time after a vote that passed; ClearVoteResult is
// there to end it sooner.
bool HasVoteResult() { return GetNetGameSession().isHosting() && GetNetGameSession().vote().resultTimer() > 0; }

void ClearVoteResult() { GetNetGameSession().vote().clearResult(); }

int GetVoteKind() { return GetNetGameSession().vote().kind(); }
int GetVoteTarget() { return GetNetGameSession().vote().target(); }
int GetLastVoteKind() { return GetNetGameSession().vote().lastKind(); }
int GetLastVoteTarget() { return GetNetGameSession().vote().lastTarget(); }

void GetLastVoteCounts(int* votesFor, int* votesAgainst) {
    const cNetVoteState& vote = GetNetGameSession().vote();
    // Either pointer may be null when only the other count is wanted.
    if (votesFor) *votesFor = vote.lastFor();
    if (votesAgainst) *votesAgainst = vote.lastAgainst();
}

void GetLastVoteCallerName(char* out, std::size_t size) {
    if (out && size) std::snprintf(out, size, "%s", GetNetGameSession().vote().lastCallerName());
}
