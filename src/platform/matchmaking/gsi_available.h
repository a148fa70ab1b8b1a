#pragma once
// The kit's availability check: asks the matchmaking service whether the
// game's online services run, from a socket on the card's address. The
// answer is the service's byte, as it came.

enum GSIACResult {
    GSIACWaiting = 0,
    GSIACAvailable = 1,
    GSIACUnavailable = 2,
    GSIACTemporarilyUnavailable = 3,
};

constexpr unsigned kGsiRetryMs = 1000;
constexpr int kGsiTries = 3;

void GSIStartAvailableCheck(const char* gamename);
// GSIACWaiting until the service answered (or, without a service or an
// answer after the tries, GSIACUnavailable); then the answer.
int GSIAvailableCheckThink();
void GSICancelAvailableCheck();
