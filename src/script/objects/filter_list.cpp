/*
 * Reads, writes and compares filter lists kept as raw bytes: a header whose first byte is the
 * count, then fixed-size entries of a group byte, a zero byte and a 16-bit member. Entry access
 * does no bounds check, so callers keep the index below FilterListCount.
 */
#include "script/objects/filter_list.h"

#include "script/messaging/tavimessman.h"

#include <cstring>

namespace {

int EntryOffset(int entry) { return kFilterListHeaderBytes + entry * kFilterEntryBytes; }

const std::uint8_t* Entry(const std::uint8_t* list, int entry) { return list + EntryOffset(entry); }

}  // namespace

int FilterListCount(const std::uint8_t* list) {
    if (!list) return 0;
    int count = list[0];
    // A count from level data never walks past the block.
    int room = tavimessman::FilterListRoom(list);
    // With a stored count of 40 and room for 32 entries, 32 is returned.
    return count < room ? count : room;
}

std::uint8_t FilterListGroup(const std::uint8_t* list, int entry) { return Entry(list, entry)[0]; }

std::uint16_t FilterListMember(const std::uint8_t* list, int entry) {
    std::uint16_t member;
    // Copied bytewise because the block carries no alignment guarantee for a 16-bit read.
    std::memcpy(&member, Entry(list, entry) + 2, sizeof member);
    return member;
}

// The count is kept in one byte, so 256 would be stored as 0.
void FilterListSetCount(std::uint8_t* list, int count) { list[0] = static_cast<std::uint8_t>(count); }

void FilterListSetEntry(std::uint8_t* list, int entry, std::uint8_t group, std::uint16_t member) {
    std::uint8_t* e = list + EntryOffset(entry);
    e[0] = group;
    e[1] = 0;
    std::memcpy(e + 2, &member, sizeof member);
}

// Both lists must be sorted by group and then by member. A null list counts as empty and gives
// false.
bool FilterListsShareMember(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t group) {
    int na = FilterListCount(a), nb = FilterListCount(b);
    int i = 0, j = 0;
    while (i < na && FilterListGroup(a, i) < group) ++i;
    while (j < nb && FilterListGroup(b, j) < group) ++j;
    // Both sorted: merge the members of the group.
    while (i < na && j < nb && FilterListGroup(a, i) == group && FilterListGroup(b, j) == group) {
        std::uint16_t ma = FilterListMember(a, i), mb = FilterListMember(b, j);
        if (ma == mb) return true;
        // The smaller member cannot match later ones in the other list, so its side advances: for
        // 3, 7 against 5, 7 the steps pass 3, then 5, and meet at 7.
        if (ma < mb)
            ++i;
        else
            ++j;
    }
    return false;
}
