#pragma once
// The texts and rules of the vote and player-choice pages: who may be
// picked, when a player vote may be called, and the line the host reads
// before he applies a passed vote. Names and numbers go into the localised
// patterns by substitution, never as formats.

#include <cstdint>
#include <string>

// The players a vote or kick may name: the others, never the host.
std::uint16_t ChoosablePlayersMask(std::uint16_t otherPlayers);
// More than two players, or two and this console hosts.
bool PlayerVoteAllowed(int playerCount, bool host);

// "%u" in order takes the numbers; every other character stands as it is
// (a third "%u" stays as written).
std::string SubstituteCounts(const std::string& pattern, unsigned first, unsigned second);

// What a vote of the kind names: the map's or game type's text, the player's name.
std::string VoteSubjectText(int kind, std::int32_t target);
// The vote line, two newlines and the counts; an unknown kind has no line.
std::string VoteResultText(int kind, const char* caller, const std::string& subject, int votesFor,
                           int votesAgainst);
