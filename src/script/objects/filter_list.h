#pragma once
// Filter lists: the groups an AI object's trigger belongs to, which the
// shared-group filter of broadcasts compares. A 2-byte header whose first
// byte is the entry count, then 4-byte entries {group u8, reserved u8,
// member u16}, sorted by group, then member. Triggers build and own them;
// the message manager hands out their blocks.

#include <cstdint>

constexpr int kFilterListHeaderBytes = 2;
constexpr int kFilterEntryBytes = 4;
constexpr int kFilterListSmallEntries = 3;
constexpr int kFilterListLargeEntries = 11;

// The entries a list holds, never more than its block has room for.
int FilterListCount(const std::uint8_t* list);
std::uint8_t FilterListGroup(const std::uint8_t* list, int entry);
std::uint16_t FilterListMember(const std::uint8_t* list, int entry);
// Writes the count, or one entry (the caller keeps the order).
void FilterListSetCount(std::uint8_t* list, int count);
void FilterListSetEntry(std::uint8_t* list, int entry, std::uint8_t group, std::uint16_t member);

// Both lists hold an entry of the group with the same member.
bool FilterListsShareMember(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t group);
