#pragma once
// The kit's NAT negotiation: two consoles that share a cookie and take
// opposite roles each tell the matchmaking service from their game socket;
// the service gives each the other's address as it saw it, once each has
// echoed the token the service answered its first word with. Only data
// from the service's address is taken. Runs inside NNThink and
// NNProcessData.

#include "platform/matchmaking/gt2.h"

enum NegotiateState { ns_initsent = 0, ns_finished = 1 };
enum NegotiateResult { nr_success = 0, nr_timeout = 1, nr_failed = 2 };
enum NegotiateError { ne_noerror = 0, ne_allocerror = 1, ne_socketerror = 2, ne_noservice = 3, ne_busy = 4 };

using NegotiateProgressFunc = void (*)(NegotiateState state, void* userdata);
// remoteaddr: the peer's address and port (null when none is known).
using NegotiateCompletedFunc = void (*)(NegotiateResult result, SOCKET gamesocket, const sUdpAddress* remoteaddr,
                                        void* userdata);

constexpr int kNnMaxNegotiations = 8;
constexpr std::uint32_t kNnRetryMs = 500;
constexpr std::uint32_t kNnTimeoutMs = 10000;

NegotiateError NNBeginNegotiationWithSocket(SOCKET gamesocket, int cookie, int clientindex,
                                            NegotiateProgressFunc progresscallback,
                                            NegotiateCompletedFunc completedcallback, void* userdata);
void NNThink();
// One datagram with the negotiation magic that arrived on a game socket.
void NNProcessData(const std::uint8_t* data, int len, const sUdpAddress& from);
void NNCancel(int cookie);
void NNFreeNegotiateList();
// Drops, without callbacks, the negotiations on a socket about to close.
void NNFreeNegotiationsOf(SOCKET gamesocket);
int NNActiveCount();
