/*
 * Runs the join handshake of a network game and keeps the list of who is in it. update() drives a
 * numbered stage machine on the host, which admits one waiting player at a time, and a matching
 * one on the client. receiveEndpointMessage() feeds both by recording answers or moving the stage,
 * so messages and updates share the stages, the deadlines and the peer masks. Players are bits in
 * m_players and m_waitingPlayers, and a joiner holds both bits late in its handshake. reset() must
 * give the object its owner before anything else is called.
 */
#include "tnet/net_game_session_management.h"

#include "core/bit_stream.h"
#include "tnet/net_game.h"
#include "tnet/net_game_ep.h"
#include "tnet/net_game_listener.h"
#include "tnet/net_warn.h"
#include "tnet/packet_engine.h"
#include "tnet/time_keeper.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// File scope: a hook installed once by the game.
NetHostEndedHandler g_hostEnded = nullptr;

// Net time wraps: deadlines are reckoned in wrapping 32-bit arithmetic.
bool Past(std::int32_t now, std::int32_t deadline) {
    // Holds for spans under 2^31 ms. With now 2147483645 and a deadline that wrapped to
    // -2147483556, the difference is -95, so the deadline is not past, though a plain comparison
    // would say it was. A deadline equal to now is not past either.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(deadline)) > 0;
}
// The sum wraps on purpose: 2147483640 plus 100 gives -2147483556, which Past() and Elapsed() read
// correctly. A negative ms gives a time before now.
std::int32_t After(std::int32_t now, std::int32_t ms) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(now) + static_cast<std::uint32_t>(ms));
}
// Negative when since is the later of the two, which dropSilentWaiting() uses to pick the more
// recent time.
std::int32_t Elapsed(std::int32_t now, std::int32_t since) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(since));
}
// Time in session saturates instead of overflowing.
std::int32_t AddTime(std::int32_t total, std::int32_t elapsed) {
    // Summed in 64 bits and then clamped: a total 5 below INT32_MAX plus 10 stays at INT32_MAX. A
    // wrapped, negative total would make a long-standing player look new to the silence check.
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::int64_t{total} + elapsed, INT32_MIN, INT32_MAX));
}

// The one client-to-host name a player has until its details arrive.
constexpr char kWaitingName[] = "~";

}  // namespace

void SetNetHostEndedHandler(NetHostEndedHandler handler) { g_hostEnded = handler; }

cNetGameSessionManagement::cNetGameSessionManagement() = default;

// Puts every mask, stage and record back to the start for a new session. The owner is kept as a
// plain pointer and used by nearly every method, so it must outlive this use.
void cNetGameSessionManagement::reset(cNetGame* owner) {
    m_owner = owner;
    m_localIndex = kNoPlayer;
    m_hostIndex = 0;
    m_players = 0;
    m_waitingPlayers = 0;
    m_peersPending = m_peersSucceeded = m_peersFailed = 0;
    m_hostStage = 0;
    mServerConnectionStage = 0;
    m_prevHostStage = 0;
    // Differs from the starting stage so that the first client update counts as entering it and
    // sets m_clientDeadline, which is not reset here.
    m_prevClientStage = eClosed;
    m_joiner = kNoPlayer;
    m_hostWaitSeq = 0;
    m_hostDeadline = 0;
    m_detailsReceived = 0;
    std::memset(m_confirmationSeq, 0, sizeof m_confirmationSeq);
    std::memset(m_records, 0, sizeof m_records);
    std::memset(m_timeInSession, 0, sizeof m_timeInSession);
    std::memset(m_waitingSince, 0, sizeof m_waitingSince);
    m_waitingSeen = 0;
    m_lastUpdate = 0;
    m_lastPleaseWait = 0;
    // m_kickSeq needs no reset: an entry is read only while its player's bit is set here.
    m_kickMask = 0;
}

// Empties the masks alone; stages, records, indices and deadlines stay as they are.
void cNetGameSessionManagement::clear() {
    m_players = 0;
    m_waitingPlayers = 0;
    m_peersPending = m_peersSucceeded = m_peersFailed = 0;
}

// Advances times, then one side's handshake, then the pending kicks. The handshake's silence
// checks read m_timeInSession, so the times come first.
void cNetGameSessionManagement::update(std::int32_t now) {
    if (!m_owner) return;
    // Zero means no update has run since reset(), so there is no earlier time to subtract and the
    // first step counts as 1 ms.
    std::int32_t elapsed = m_lastUpdate == 0 ? 1 : Elapsed(now, m_lastUpdate);
    m_lastUpdate = now;
    // A player outside m_players is held at zero, so whoever takes the slot next starts with a
    // fresh time.
    for (int i = 0; i < kNetMaxPlayers; ++i) m_timeInSession[i] = (m_players & PlayerBit(i)) ? AddTime(m_timeInSession[i], elapsed) : 0;
    int clientStageAtStart = mServerConnectionStage;
    int hostStageAtStart = m_hostStage;
    // The two indices are equal once becomeHost() has run; before a client gets its index,
    // m_localIndex is kNoPlayer and the client branch is taken.
    if (m_localIndex == m_hostIndex) {
        if (m_owner->state() == eNetStateHosting) hostHandshake(now);
    } else if (m_owner->state() == eNetStateJoined) {
        clientHandshake(now);
    }
    // The stage from the start of this update is stored, not the current one. If stage 6 becomes 7
    // in this update, the next one sees 7 against 6 and knows it is entering; the one after sees 7
    // against 7.
    m_prevClientStage = clientStageAtStart;
    m_prevHostStage = hostStageAtStart;
    // Finishes what kickPlayer() began: the player is closed once its LeaveGame message is no
    // longer pending, so that the connection is not cut before the message arrives.
    for (int i = 0; i < kNetMaxPlayers && m_kickMask; ++i) {
        std::uint16_t bit = PlayerBit(i);
        if (!(m_kickMask & bit)) continue;
        if (!(m_players & bit)) {
            // The player went some other way in the meantime, so there is nothing left to close.
            m_kickMask = static_cast<std::uint16_t>(m_kickMask & ~bit);
        } else if (m_owner->packetEngine()->pendingMaskOf(m_kickSeq[i]) == 0) {
            // Cleared before closePlayer(), so the kick is finished once and not taken up again on
            // the next update.
            m_kickMask = static_cast<std::uint16_t>(m_kickMask & ~bit);
            closePlayer(i);
        }
    }
}

// The shorter of the two limits applies, so a joiner cannot hold a stage longer than the owner's
// setup timeout.
std::int32_t cNetGameSessionManagement::answerDeadline(std::int32_t now) const {
    return After(now, std::min(kStageTimeoutMs, m_owner->setupTimeoutMs()));
}

// Frees the slots of waiting players who have gone quiet or let guaranteed messages pile up.
// handlePossibleDisconnections() covers the players already in m_players and leaves the overrun of
// waiting ones to this method.
void cNetGameSessionManagement::dropSilentWaiting(std::int32_t now) {
    const std::int32_t most = m_owner->setupTimeoutMs();
    const std::uint16_t overrun = m_owner->packetEngine()->overrun();
    for (int i = 0; i < kNetMaxPlayers; ++i) {
        const std::uint16_t bit = PlayerBit(i);
        if (!(m_waitingPlayers & bit)) continue;
        // The wait is timed from the first update that sees the player, since addWaitingPlayer()
        // is given no time.
        if (!(m_waitingSeen & bit)) {
            m_waitingSeen = static_cast<std::uint16_t>(m_waitingSeen | bit);
            m_waitingSince[i] = now;
        }
        // The later of the start of the wait and the last receive counts. A receive time from
        // before the wait began is ignored, so a new player is not judged by the slot's earlier
        // traffic.
        std::int32_t heard = m_waitingSince[i];
        const std::int32_t last = m_owner->packetEngine()->lastReceiveTime(i);
        if (last != 0 && Elapsed(last, heard) > 0) heard = last;
        if (overrun & bit)
            NetWarn("player %d: lets guaranteed messages pile up while waiting to join; its slot is freed", i);
        else if (Elapsed(now, heard) >= most)
            NetWarn("player %d: not heard from for %d ms while waiting to join; its slot is freed", i, Elapsed(now, heard));
        else
            continue;
        // A joiner already in m_players may have been announced to the others, so it needs a kick
        // that tells them; before that, dropping it quietly is enough.
        if (i == m_joiner) {
            if (m_players & bit)
                kickJoiner();
            else
                dropJoiner();
        } else {
            m_owner->disconnectPlayers(bit);
            dropWaitingPlayer(i);
        }
    }
}

// Admits one player per pass through the stages: 1 and 2 give it an index, 3 takes its name and
// cookie, 4 and 5 send it the peer list, 6 tells the others, 7 and 8 wait for the connections
// between them. A failure on the way ends in dropJoiner() or kickJoiner(), and both return to
// stage 0.
void cNetGameSessionManagement::hostHandshake(std::int32_t now) {
    handlePossibleDisconnections();
    dropSilentWaiting(now);
    // Players queue while another one joins; this message keeps pushing back the deadline each of
    // them set while waiting for joinBegin.
    if (m_waitingPlayers && Elapsed(now, m_lastPleaseWait) > kPleaseWaitMs) {
        m_lastPleaseWait = now;
        for (int i = 0; i < kNetMaxPlayers; ++i) {
            if (m_waitingPlayers & PlayerBit(i)) sNetGameEP::send(sNetGameEP::JoinBeginPleaseWait{}, *m_owner, PlayerBit(i), nullptr);
        }
    }
    // True on the first update after a change of stage; stages 7 and 8 use it to set their
    // deadlines once.
    bool entering = m_hostStage != m_prevHostStage;
    switch (m_hostStage) {
        case 0:
            if (!m_waitingPlayers) break;
            // Without this, details left from an earlier joiner would let stage 3 pass with the
            // wrong name and cookie.
            m_detailsReceived = 0;
            m_hostStage = 1;
            [[fallthrough]];
        case 1: {
            // The lowest index goes first, not the longest wait: with 2 and 5 waiting, 2 is taken.
            // Until canStartJoin() agrees the stage stays at 1 and the choice is made afresh on
            // each update.
            m_joiner = LowestBitIndex16(m_waitingPlayers);
            if (!m_owner->canStartJoin(m_joiner)) break;
            std::uint32_t seq = 0;
            if (!sNetGameEP::send(sNetGameEP::JoinBegin{m_joiner}, *m_owner, PlayerBit(m_joiner), &seq)) {
                dropJoiner();
                break;
            }
            // Stage 2 looks this number up in the packet engine to learn when joinBegin has been
            // acknowledged.
            m_hostWaitSeq = seq;
            m_hostStage = 2;
            m_hostDeadline = answerDeadline(now);
            break;
        }
        case 2:
            if (m_owner->packetEngine()->pendingMaskOf(m_hostWaitSeq) == 0) {
                m_hostStage = 3;
                m_hostDeadline = answerDeadline(now);
            } else if (Past(now, m_hostDeadline)) {
                dropJoiner();
            }
            break;
        // The details may have come in during stage 2 already, in which case this passes at once.
        case 3:
            if (m_detailsReceived) {
                sNetPlayerRecord& r = m_records[m_joiner];
                std::memcpy(r.name, m_joiningName, kNetNameBytes);
                r.cookie = m_joiningCookie;
                // From here the joiner counts as a player but keeps its waiting bit, which stops
                // removePlayer() from reporting the loss of someone the listener never heard of.
                m_players = static_cast<std::uint16_t>(m_players | PlayerBit(m_joiner));
                m_hostStage = 4;
            } else if (Past(now, m_hostDeadline)) {
                dropJoiner();
            }
            break;
        case 4: {
            // On the host the masks track the joiner's connections to the other players, so
            // results of the previous join must go first.
            clearPeerMasks(kAllPlayersMask);
            sNetGameEP::JoinPeerDetails details;
            for (int i = 0; i < kNetMaxPlayers; ++i) {
                // The list leaves out the host, to whom the joiner is already connected, and the
                // joiner itself. With host 0, player 1 and joiner 2 it has one entry, for 1, and
                // only that bit becomes pending.
                if (!(m_players & PlayerBit(i)) || i == m_hostIndex || i == m_joiner) continue;
                sNetGameEP::PeerEntry& e = details.entries[details.count++];
                const sNetPlayerRecord& r = m_records[i];
                e.index = i;
                std::memcpy(e.name, r.name, kNetNameBytes);
                e.name[kNetNameBytes - 1] = '\0';
                e.port = r.port;
                std::memcpy(e.address, r.address, 4);
                e.cookie = r.cookie;
                std::uint8_t block[kPeerAddressBlockBytes] = {};
                m_owner->fillPeerAddressBlock(i, block, sizeof block);
                m_peersPending = static_cast<std::uint16_t>(m_peersPending | PlayerBit(i));
            }
            std::uint32_t seq = 0;
            if (!sNetGameEP::send(details, *m_owner, PlayerBit(m_joiner), &seq)) {
                dropJoiner();
                break;
            }
            m_hostWaitSeq = seq;
            m_hostStage = 5;
            m_hostDeadline = answerDeadline(now);
            break;
        }
        // The others hear of the joiner only after it has acknowledged the peer list, so it knows
        // their records before they start to connect.
        case 5:
            if (m_owner->packetEngine()->pendingMaskOf(m_hostWaitSeq) == 0)
                m_hostStage = 6;
            else if (Past(now, m_hostDeadline))
                dropJoiner();
            break;
        case 6: {
            // With host 0, player 1 and joiner 2 this leaves player 1. With nobody but host and
            // joiner it is empty and no message is sent.
            std::uint16_t others = static_cast<std::uint16_t>(m_players & ~PlayerBit(m_joiner) & ~PlayerBit(m_hostIndex));
            if (others) {
                const sNetPlayerRecord& r = m_records[m_joiner];
                std::uint8_t block[kPeerAddressBlockBytes] = {};
                m_owner->fillPeerAddressBlock(m_joiner, block, sizeof block);
                sNetGameEP::AddPlayer add;
                add.index = m_joiner;
                std::memcpy(add.address, r.address, 4);
                add.port = r.port;
                std::memcpy(add.name, r.name, kNetNameBytes);
                add.cookie = r.cookie;
                if (!sNetGameEP::send(add, *m_owner, others, nullptr)) {
                    dropJoiner();
                    break;
                }
            }
            m_hostStage = 7;
            break;
        }
        case 7:
            // Each report from the joiner moves this deadline on again, so it limits the time
            // between reports and not the whole stage. With no peers the stage passes at once.
            if (entering) m_hostDeadline = After(now, kStageTimeoutMs);
            if (!m_peersPending)
                m_hostStage = 8;
            else if (Past(now, m_hostDeadline))
                kickJoiner();
            break;
        case 8: {
            // Gives the host time to lose the peers the joiner could not reach. sendPlayerKicks()
            // clears the failed bit of a dropped peer; if one is still set after the deadline, the
            // joiner goes instead.
            if (entering) m_hostDeadline = After(now, kPeerTimeoutMs);
            if (m_peersFailed) {
                // Kicks of the peers it could not reach clear their bits.
                if (Past(now, m_hostDeadline)) kickJoiner();
                break;
            }
            int joiner = m_joiner;
            sNetGameEP::JoinDone done;
            std::memcpy(done.name, m_records[m_hostIndex].name, kNetNameBytes);
            done.name[kNetNameBytes - 1] = '\0';
            sNetGameEP::send(done, *m_owner, PlayerBit(joiner), nullptr);
            // The host's listener first hears of the joiner here, when nothing in the handshake
            // can fail any more.
            if (m_owner->listener()) m_owner->listener()->onPlayerJoined(joiner);
            m_owner->reportGameInfo(1, 0);
            m_owner->timeKeeper()->requestPing(joiner);
            resetHandshake();
            break;
        }
        default:
            break;
    }
}

// Ends the current join, whether it worked or not. The joiner loses its waiting bit, and stage 0
// then picks the next waiting player.
void cNetGameSessionManagement::resetHandshake() {
    if (IsPlayerIndex(m_joiner)) m_waitingPlayers = static_cast<std::uint16_t>(m_waitingPlayers & ~PlayerBit(m_joiner));
    m_joiner = kNoPlayer;
    m_hostStage = 0;
    m_peersPending = m_peersSucceeded = m_peersFailed = 0;
}

// Removes a joiner that the other players have not been told about, so neither they nor the
// listener get a notice.
void cNetGameSessionManagement::dropJoiner() {
    if (IsPlayerIndex(m_joiner)) {
        std::uint16_t bit = PlayerBit(m_joiner);
        m_owner->disconnectPlayers(bit);
        m_players = static_cast<std::uint16_t>(m_players & ~bit);
        m_owner->packetEngine()->removePlayer(bit);
    }
    resetHandshake();
}

// Used once the others may know the joiner. closePlayer() has to run before resetHandshake(): it
// needs m_joiner, and the waiting bit still set keeps the listener from hearing of a removal
// without a join.
void cNetGameSessionManagement::kickJoiner() {
    if (IsPlayerIndex(m_joiner)) closePlayer(m_joiner);
    resetHandshake();
}

// Runs the client's half. Some stages end here, on an acknowledgement or an empty mask; others are
// moved on by receiveEndpointMessage(), and here only their deadline is watched.
void cNetGameSessionManagement::clientHandshake(std::int32_t now) {
    bool entering = mServerConnectionStage != m_prevClientStage;
    switch (mServerConnectionStage) {
        case eWaitingJoinBegin:
            if (entering)
                m_clientDeadline = After(now, kStageTimeoutMs);
            else if (Past(now, m_clientDeadline))
                return clientFailure(4);
            m_owner->isPeerReady(m_hostIndex);
            break;
        case eSendDetails: {
            // The details cannot go out until the connection to the host is ready, so the stage is
            // retried on each update.
            if (!m_owner->isPeerReady(m_hostIndex)) break;
            sNetGameEP::JoinPlayerDetails details;
            details.set(m_owner->localName(), m_owner->getLocalCookie());
            std::uint32_t seq = 0;
            if (!sNetGameEP::send(details, *m_owner, PlayerBit(m_hostIndex), &seq)) return clientFailure(4);
            m_clientWaitSeq = seq;
            mServerConnectionStage = eWaitingDetailsAck;
            break;
        }
        case eWaitingDetailsAck:
            if (m_prevClientStage == eSendDetails)
                m_clientDeadline = After(now, kStageTimeoutMs);
            else if (Past(now, m_clientDeadline))
                return clientFailure(4);
            if (m_owner->packetEngine()->pendingMaskOf(m_clientWaitSeq) == 0) {
                mServerConnectionStage = eWaitingPeerDetails;
                m_clientDeadline = After(now, kStageTimeoutMs);
            }
            break;
        // receivePeerDetails() ends this stage; only the deadline is handled here.
        case eWaitingPeerDetails:
            if (m_prevClientStage == eWaitingDetailsAck)
                m_clientDeadline = After(now, kStageTimeoutMs);
            else if (Past(now, m_clientDeadline))
                return clientFailure(4);
            break;
        // Sets no deadline: it ends when each pending peer has been settled, by
        // peerConnectionCompleted() or by a kick from the host. An empty peer list passes at once.
        case eWaitingPeerConnections:
            if (!m_peersPending) {
                // The confirmations are no longer tracked, so a later clientFailure() will not
                // withdraw them.
                std::memset(m_confirmationSeq, 0, sizeof m_confirmationSeq);
                mServerConnectionStage = eWaitingPeerKicks;
            }
            break;
        case eWaitingPeerKicks:
            if (m_prevClientStage == eWaitingPeerConnections) m_clientDeadline = After(now, kPeerTimeoutMs);
            // A failed peer's bit is cleared when the host's kick for it reaches receiveKick().
            if (!m_peersFailed)
                mServerConnectionStage = eWaitingJoinDone;
            else if (Past(now, m_clientDeadline))
                return clientFailure(3);
            break;
        case eWaitingJoinDone:
            if (m_prevClientStage == eWaitingPeerKicks)
                m_clientDeadline = After(now, kStageTimeoutMs);
            else if (Past(now, m_clientDeadline))
                return clientFailure(4);
            break;
        case eJoined:
            handlePossibleDisconnections();
            break;
        default:
            break;
    }
}

// Gives up the join. Confirmations still under way to the host are withdrawn, as the host is no
// longer a partner, and the listener is told last, when the state is already closed.
void cNetGameSessionManagement::clientFailure(int reason) {
    m_owner->setError(eErrorCouldNotConnectToGame, reason);
    mServerConnectionStage = eClosed;
    removePlayer(m_hostIndex);
    for (std::uint32_t& seq : m_confirmationSeq) {
        if (seq) m_owner->packetEngine()->withdrawGuaranteed(seq);
        seq = 0;
    }
    if (m_owner->listener()) m_owner->listener()->onSessionClosed();
}

void cNetGameSessionManagement::clearPeerMasks(std::uint16_t players) {
    auto keep = static_cast<std::uint16_t>(~players);
    m_peersPending &= keep;
    m_peersSucceeded &= keep;
    m_peersFailed &= keep;
}

// False on the host itself, so messages meant for clients are refused there whoever sends them.
bool cNetGameSessionManagement::fromHost(int player) const { return !m_owner->isHost() && player == m_hostIndex; }

void cNetGameSessionManagement::listenerJoined(int player) {
    if (m_owner->listener()) m_owner->listener()->onPlayerJoined(player);
    m_owner->reportGameInfo(1, 0);
    m_owner->timeKeeper()->requestPing(player);
}

// Returns 0 for kinds this object leaves to others and 1 for those it has dealt with, including
// the ones it drops. The first switch checks who may send a kind, the second reads it and acts;
// the stage is checked before reading, so a message at the wrong time changes nothing.
int cNetGameSessionManagement::receiveEndpointMessage(int kind, std::uint32_t seq, int player, cBitStream& stream,
                                                      std::uint32_t bits) {
    if (!m_owner || !IsPlayerIndex(player)) return 0;
    switch (kind) {
        case 0:
        case eNetGameEP_ping:
        case 15:
            return 0;
        case eNetGameEP_other8:
        case eNetGameEP_other9:
            return m_owner->receiveOtherEndpointMessage(kind, seq, player, stream, bits);
        case eNetGameEp_joinBegin:
        case eNetGameEP_joinPeerDetails:
        case eNetGameEp_joinDone:
        case eNetGameEP_addPlayer:
        case eNetGameEP_serverName:
        case eNetGameEP_leaveGame:
        case eNetGameEp_joinBeginPleaseWait:
            // Only the host says these, and only to its clients.
            if (!fromHost(player)) {
                NetWarn("endpoint message %d from player %d is not the host's; dropped", kind, player);
                return 1;
            }
            break;
        case eNetGameEP_playerKickNotification:
            if (!m_owner->isHost() && player != m_hostIndex) return 1;  // a client hears kicks from the host only
            break;
        case eNetGameEP_joinPlayerDetails:
        case eNetGameEP_peerConnectionCompleted:
            // After the handshake ends m_joiner is kNoPlayer, so late answers from a former joiner
            // stop here.
            if (!m_owner->isHost() || player != m_joiner) {
                NetWarn("endpoint message %d from player %d, who is not joining; dropped", kind, player);
                return 1;
            }
            break;
        default:
            break;
    }
    // A message that does not read is dropped whole: nothing of it is acted on.
    auto refused = [kind, player] {
        NetWarn("endpoint message %d from player %d does not read; dropped", kind, player);
        return 1;
    };
    switch (kind) {
        case eNetGameEp_joinBegin: {
            sNetGameEP::JoinBegin m;
            if (mServerConnectionStage != eWaitingJoinBegin) return 1;
            if (!sNetGameEP::read(m, stream, bits)) return refused();
            setLocalIndex(m.index);
            mServerConnectionStage = eSendDetails;
            return 1;
        }
        case eNetGameEp_joinBeginPleaseWait: {
            sNetGameEP::JoinBeginPleaseWait m;
            if (mServerConnectionStage != eWaitingJoinBegin) return 1;
            if (!sNetGameEP::read(m, stream, bits)) return refused();
            // A client queued behind other joiners therefore does not time out as long as the host
            // keeps sending these.
            m_clientDeadline = m_owner->now() + kStageTimeoutMs;
            return 1;
        }
        case eNetGameEP_joinPlayerDetails: {
            sNetGameEP::JoinPlayerDetails m;
            // Stage 2 is allowed too, because the details can arrive before the host has noticed
            // that joinBegin was acknowledged.
            if (m_hostStage != 2 && m_hostStage != 3) return 1;
            if (!sNetGameEP::read(m, stream, bits)) return refused();
            m.name(m_joiningName);
            m_joiningCookie = m.cookie();
            m_detailsReceived = 1;
            return 1;
        }
        case eNetGameEP_joinPeerDetails:
            // The host may send the list before this client has seen its own details acknowledged,
            // so both stages accept it.
            if (mServerConnectionStage != eWaitingDetailsAck && mServerConnectionStage != eWaitingPeerDetails) return 1;
            receivePeerDetails(stream, bits);
            return 1;
        case eNetGameEp_joinDone: {
            sNetGameEP::JoinDone m;
            // Not before this console has its index: it would count as joined without one.
            if (!hasLocalPlayerIndex()) {
                NetWarn("joinDone before joinBegin; dropped");
                return 1;
            }
            if (!sNetGameEP::read(m, stream, bits)) return refused();
            // The peer list does not contain the host, so its bit is set here. In eJoined a client
            // without this bit is taken to have lost the host.
            m_players = static_cast<std::uint16_t>(m_players | PlayerBit(m_hostIndex));
            mServerConnectionStage = eJoined;
            std::memcpy(m_records[m_hostIndex].name, m.name, kNetNameBytes);
            listenerJoined(m_hostIndex);
            return 1;
        }
        case eNetGameEP_addPlayer: {
            sNetGameEP::AddPlayer m;
            if (!sNetGameEP::read(m, stream, bits)) return refused();
            sNetPlayerRecord& r = m_records[m.index];
            std::memcpy(r.address, m.address, 4);
            r.port = m.port;
            r.cookie = m.cookie;
            std::memcpy(r.name, m.name, kNetNameBytes);
            std::uint8_t block[kPeerAddressBlockBytes] = {};
            m_owner->onPeerDetails(m.index, block, sizeof block);
            m_owner->setPeerCheckState(m.index, 2);
            // The new player counts as present only if the connection attempt is accepted;
            // otherwise its record is filled but the listener hears nothing.
            if (m_owner->connectToNewPlayer(m.index, r)) {
                m_players = static_cast<std::uint16_t>(m_players | PlayerBit(m.index));
                listenerJoined(m.index);
            }
            return 1;
        }
        case eNetGameEP_playerKickNotification:
            receiveKick(player, stream, bits);
            return 1;
        case eNetGameEP_playerName: {
            sNetGameEP::PlayerName m;
            if (!sNetGameEP::read(m, stream, bits)) return refused();
            // A player can change only its own name; one sent for another index is ignored.
            if (m.index == player) std::memcpy(m_records[m.index].name, m.name, kNetNameBytes);
            return 1;
        }
        case eNetGameEP_serverName: {
            sNetGameEP::ServerName m;
            if (!sNetGameEP::read(m, stream, bits)) return refused();
            m_owner->setSessionName(m.name);
            return 1;
        }
        case eNetGameEP_leaveGame: {
            sNetGameEP::LeaveGame m;
            if (!sNetGameEP::read(m, stream, bits)) return refused();
            // Only the game's hook is called; the session state is left as it is. kickPlayer()
            // sends this same message to a player being removed.
            if (g_hostEnded) g_hostEnded();
            return 1;
        }
        case eNetGameEP_peerConnectionCompleted: {
            sNetGameEP::PeerConnectionCompleted m;
            if (m_hostStage != 7) return 1;
            if (!sNetGameEP::read(m, stream, bits)) return refused();
            std::uint16_t bit = PlayerBit(m.peer);
            // A repeated report, or one for a peer not in the list, changes no mask, though the
            // deadline below still moves.
            if (m_peersPending & bit) {
                m_peersPending = static_cast<std::uint16_t>(m_peersPending & ~bit);
                if (m.success)
                    m_peersSucceeded = static_cast<std::uint16_t>(m_peersSucceeded | bit);
                else
                    m_peersFailed = static_cast<std::uint16_t>(m_peersFailed | bit);
            }
            m_hostDeadline = m_owner->now() + kStageTimeoutMs;
            return 1;
        }
        default:
            return 1;
    }
}

// Takes over the host's list of the players already in the game and starts a connection to each.
// The peers are announced to the listener before their connections are settled.
void cNetGameSessionManagement::receivePeerDetails(cBitStream& stream, std::uint32_t bits) {
    sNetGameEP::JoinPeerDetails m;
    if (!sNetGameEP::read(m, stream, bits)) {
        NetWarn("joinPeerDetails does not read; dropped");
        return;
    }
    clearPeerMasks(kAllPlayersMask);
    for (int i = 0; i < m.count; ++i) {
        const sNetGameEP::PeerEntry& e = m.entries[i];
        sNetPlayerRecord& r = m_records[e.index];
        std::memcpy(r.name, e.name, kNetNameBytes);
        std::memcpy(r.address, e.address, 4);
        r.port = e.port;
        r.cookie = e.cookie;
        std::uint16_t bit = PlayerBit(e.index);
        m_players = static_cast<std::uint16_t>(m_players | bit);
        // Has to be set before the connection starts, because peerConnectionCompleted() ignores a
        // player whose bit is not pending.
        m_peersPending = static_cast<std::uint16_t>(m_peersPending | bit);
        std::uint8_t block[kPeerAddressBlockBytes] = {};
        m_owner->onPeerDetails(e.index, block, sizeof block);
        m_owner->setPeerCheckState(e.index, 2);
        m_owner->startPeerConnection(e.index, r);
        listenerJoined(e.index);
    }
    mServerConnectionStage = eWaitingPeerConnections;
}

// A kick names its player by index, name and address, so one meant for an earlier holder of the
// slot can be told apart. The host and a client react differently to a mismatch.
void cNetGameSessionManagement::receiveKick(int sender, cBitStream& stream, std::uint32_t bits) {
    sNetGameEP::PlayerKickNotification m;
    if (!sNetGameEP::read(m, stream, bits)) {
        NetWarn("a kick notification from player %d does not read; dropped", sender);
        return;
    }
    int k = m.index;
    std::uint16_t kBit = PlayerBit(k);
    const sNetPlayerRecord& r = m_records[k];
    // Compares all 24 bytes, which works because CopyNetName() fills the rest of the field with
    // zeros.
    bool matches = std::memcmp(m.name, r.name, kNetNameBytes) == 0 && std::memcmp(m.address, r.address, 4) == 0;
    // Neither the record nor the player list knows this player, so the kick is out of date.
    if (!matches && !(m_players & kBit)) return;
    std::uint16_t othersButHost = static_cast<std::uint16_t>(m_players & ~PlayerBit(m_hostIndex));
    if (m_owner->isHost()) {
        if (!matches || k == m_hostIndex) {
            // The sender contradicts the host's records: it is the broken one.
            m_owner->disconnectPlayers(PlayerBit(sender));
            // removePlayer() does not touch m_records, so the sender's name and address can still
            // be read for the notice below.
            removePlayer(sender);
            sNetGameEP::PlayerKickNotification about;
            about.index = sender;
            std::memcpy(about.name, m_records[sender].name, kNetNameBytes);
            std::memcpy(about.address, m_records[sender].address, 4);
            // Reckoned again because the sender has just left m_players and must not get the
            // notice about itself.
            othersButHost = static_cast<std::uint16_t>(m_players & ~PlayerBit(m_hostIndex));
            if (othersButHost) sNetGameEP::send(about, *m_owner, othersButHost, nullptr);
        } else {
            // Only the host drops players: a client's word that it lost
            // another changes its own view, never the others'. A player
            // really gone falls silent here too and is dropped then.
            NetWarn("player %d reports player %d lost; not passed on", sender, k);
        }
        return;
    }
    // On a client the host's word counts. If its records differ for a player still present, the
    // two views cannot be reconciled and the session ends.
    if (!matches) {
        closeGame();
        m_owner->setError(eErrorUnexpectedTermination, 7);
        return;
    }
    m_owner->disconnectPlayers(kBit);
    removePlayer(k);
    // Lets a client waiting in eWaitingPeerConnections or eWaitingPeerKicks go on without this
    // peer.
    clearPeerMasks(kBit);
}

// The host takes index 0. Making both indices equal is what sends update() down the host's path.
void cNetGameSessionManagement::becomeHost() {
    m_hostIndex = 0;
    m_localIndex = 0;
    CopyNetName(m_records[0].name, m_owner->localName(), kNetNameBytes);
    m_players = static_cast<std::uint16_t>(m_players | PlayerBit(0));
}

// Queues a player for hostHandshake(). It is not yet in m_players and has a placeholder name until
// its details are taken over in stage 3.
void cNetGameSessionManagement::addWaitingPlayer(int player, const std::uint8_t address[4], std::uint16_t port) {
    if (!IsPlayerIndex(player)) return;
    sNetPlayerRecord& r = m_records[player];
    CopyNetName(r.name, kWaitingName, kNetNameBytes);
    std::memcpy(r.address, address, 4);
    r.port = port;
    // Makes dropSilentWaiting() start the clock anew for this slot instead of using the time of an
    // earlier waiting player.
    m_waitingSeen = static_cast<std::uint16_t>(m_waitingSeen & ~PlayerBit(player));
    m_waitingPlayers = static_cast<std::uint16_t>(m_waitingPlayers | PlayerBit(player));
}

void cNetGameSessionManagement::setLocalIndex(int player) {
    if (!IsPlayerIndex(player)) return;
    m_players = static_cast<std::uint16_t>(m_players | PlayerBit(player));
    CopyNetName(m_records[player].name, m_owner->localName(), kNetNameBytes);
    m_localIndex = player;
    m_hostIndex = 0;
}

void cNetGameSessionManagement::setPlayerName(int player, const char* name) {
    if (IsPlayerIndex(player)) CopyNetName(m_records[player].name, name ? name : "", kNetNameBytes);
}

// Settles one pending peer and reports the result to the host, whose stage 7 waits for it. The
// player must be a valid index, since it picks an array entry.
void cNetGameSessionManagement::peerConnectionCompleted(int player, bool success) {
    std::uint16_t bit = PlayerBit(player);
    // Also stops a second result for the same peer, so the host gets one report for each.
    if (!(m_peersPending & bit)) return;
    m_peersPending = static_cast<std::uint16_t>(m_peersPending & ~bit);
    if (success)
        m_peersSucceeded = static_cast<std::uint16_t>(m_peersSucceeded | bit);
    else
        m_peersFailed = static_cast<std::uint16_t>(m_peersFailed | bit);
    std::uint32_t seq = 0;
    sNetGameEP::send(sNetGameEP::PeerConnectionCompleted{player, success}, *m_owner, PlayerBit(m_hostIndex), &seq);
    // Kept so that clientFailure() can withdraw the report if the join is given up.
    m_confirmationSeq[player] = seq;
}

// Tells the player to leave and puts off the removal until update() sees the message acknowledged.
// If it cannot be sent, the player is closed at once.
void cNetGameSessionManagement::kickPlayer(int player) {
    if (!m_owner || !IsPlayerIndex(player)) return;
    std::uint32_t seq = 0;
    if (!sNetGameEP::send(sNetGameEP::LeaveGame{}, *m_owner, PlayerBit(player), &seq)) {
        closePlayer(player);
        return;
    }
    m_kickMask = static_cast<std::uint16_t>(m_kickMask | PlayerBit(player));
    m_kickSeq[player] = seq;
}

// Disconnects a player, removes it and spreads the news. On the host sendPlayerKicks() removes it
// once more, but its bit is gone by then, so the listener is not told twice.
void cNetGameSessionManagement::closePlayer(int player) {
    if (!IsPlayerIndex(player)) return;
    m_owner->disconnectPlayers(PlayerBit(player));
    removePlayer(player);
    sendPlayerKicks(player);
}

// Takes a player out of the local state without telling the other consoles; callers that want them
// to know use sendPlayerKicks().
void cNetGameSessionManagement::removePlayer(int player) {
    if (!m_owner || !IsPlayerIndex(player)) return;
    std::uint16_t bit = PlayerBit(player);
    // Joiners and waiting players were never announced to the listener, so their removal is not
    // announced either.
    if ((m_players & bit) && !(m_waitingPlayers & bit)) {
        if (m_owner->listener()) m_owner->listener()->onPlayerRemoved(player);
        m_owner->reportGameInfo(1, 0);
    }
    m_players = static_cast<std::uint16_t>(m_players & ~bit);
    m_owner->packetEngine()->removePlayer(bit);
    m_owner->onPeerRemoved(player);
    m_owner->timeKeeper()->clearPlayer(player);
}

// Does nothing for a player who is not waiting. For the current joiner the whole handshake has to
// be reset, so dropJoiner() does the work.
void cNetGameSessionManagement::dropWaitingPlayer(int player) {
    if (!m_owner || !IsPlayerIndex(player) || !(m_waitingPlayers & PlayerBit(player))) return;
    if (player == m_joiner) {
        dropJoiner();
        return;
    }
    m_waitingPlayers = static_cast<std::uint16_t>(m_waitingPlayers & ~PlayerBit(player));
    removePlayer(player);
}

// A client reports the loss to the host alone; the host tells everyone but itself and the lost
// player. The name and address go along so that receivers can check whom the index means.
void cNetGameSessionManagement::sendPlayerKicks(int player) {
    if (!IsPlayerIndex(player)) return;
    sNetGameEP::PlayerKickNotification m;
    m.index = player;
    std::memcpy(m.name, m_records[player].name, kNetNameBytes);
    std::memcpy(m.address, m_records[player].address, 4);
    if (!m_owner->isHost()) {
        sNetGameEP::send(m, *m_owner, PlayerBit(m_hostIndex), nullptr);
        return;
    }
    auto others = static_cast<std::uint16_t>(m_players & ~PlayerBit(m_hostIndex) & ~PlayerBit(player));
    if (others) sNetGameEP::send(m, *m_owner, others, nullptr);
    // A handshake in stage 7 or 8 stops waiting for the joiner's connection to this player.
    clearPeerMasks(PlayerBit(player));
    if (player != m_hostIndex) {
        m_owner->disconnectPlayers(PlayerBit(player));
        removePlayer(player);
    }
}

// Ends the session locally: the other players are removed one by one with no kick messages. Once
// the stage is eClosed a further call does nothing, so the listener is not told twice.
void cNetGameSessionManagement::closeGame() {
    if (!m_owner || mServerConnectionStage == eClosed) return;
    for (int i = 0; i < kNetMaxPlayers; ++i) {
        if (!(m_players & PlayerBit(i)) || i == m_localIndex) continue;
        m_owner->disconnectPlayers(PlayerBit(i));
        removePlayer(i);
    }
    if (m_owner->listener()) m_owner->listener()->onSessionClosed();
    mServerConnectionStage = eClosed;
}

// Finds the players who have gone silent or let messages pile up. It first looks at all of them
// and acts afterwards, so that the loss of the host takes precedence.
void cNetGameSessionManagement::handlePossibleDisconnections() {
    std::int32_t now = m_owner->now();
    bool client = !m_owner->isHost();
    std::uint16_t hostBit = PlayerBit(m_hostIndex);
    bool hostLost = client && !(m_players & hostBit);
    std::uint16_t lost = 0;
    // A player that lets guaranteed messages pile up unacknowledged is
    // lost as a silent one is.
    const std::uint16_t overrun = static_cast<std::uint16_t>(m_owner->packetEngine()->overrun() & ~m_waitingPlayers);
    for (int i = 0; i < kNetMaxPlayers; ++i) {
        if (!(m_players & PlayerBit(i)) || i == m_localIndex) continue;
        if (overrun & PlayerBit(i)) {
            NetWarn("player %d: lets guaranteed messages pile up unacknowledged; dropped", i);
            lost = static_cast<std::uint16_t>(lost | PlayerBit(i));
            continue;
        }
        // A last receive kSilenceMs + 1 ago gives -1 and counts as silent; exactly kSilenceMs ago
        // gives 0 and does not. The time in session must also exceed the limit, so a newcomer has
        // had the chance to be heard.
        bool silent = Elapsed(m_owner->packetEngine()->lastReceiveTime(i), After(now, -kSilenceMs)) < 0 &&
                      m_timeInSession[i] > kSilenceMs;
        if (!silent) continue;
        // While the host has been in a client's session for less than kHostGraceMs, a silent
        // player is taken as the loss of the whole session, not of that player alone.
        if (!client || m_timeInSession[m_hostIndex] >= kHostGraceMs)
            lost = static_cast<std::uint16_t>(lost | PlayerBit(i));
        else
            hostLost = true;
    }
    if (client && (lost & hostBit)) hostLost = true;
    if (hostLost) {
        closeGame();
        m_owner->setError(eErrorUnexpectedTermination, 6);
        return;
    }
    // Comes after the return above, so a client that lost its host does not try to send it kick
    // reports.
    for (int i = 0; i < kNetMaxPlayers; ++i) {
        if (lost & PlayerBit(i)) closePlayer(i);
    }
}
