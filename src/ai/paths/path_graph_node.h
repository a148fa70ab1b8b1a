#pragma once
// A node of the level's path graph, read in place from the graph's node
// buffer: a 28-byte head (flags, type, run-time block time, position), then
// the orientation quaternion when NODE_ORIENTED is set, then the link words.
// Records are 4-byte aligned; the loader checks that every record and link
// list lies inside the buffer, and that no two records share a byte (the
// run-time writes to one node's head must not reach another's flags or
// links), before anything reads them.

#include "platform/rw/rw_v3d.h"

#include <cstdint>

enum PathNodeFlag : std::uint32_t {
    NODE_ORIENTED = 0x0001,
    NODE_COVER = 0x0002,
    NODE_OCCUPIED = 0x0004,
    NODE_NO_SEARCH = 0x0008,
    NODE_VEHICLE = 0x0010,
    NODE_CORNER = 0x0040,
    NODE_DISABLED = 0x0080,
    NODE_PEEK_1 = 0x0100,
    NODE_PEEK_2 = 0x0200,
    NODE_PEEK_3 = 0x0400,
    NODE_PEEK_4 = 0x0800,
    NODE_DOOR_SIDE = 0x1000,
};

// Node types the AI treats specially; other values are plain nodes.
enum PathNodeType : std::int16_t {
    ePathNodeDoor = 2,
    ePathNodeDoorSideOpenA = 3,   // pairs with 8 when the door is closed
    ePathNodeDoorSideOpenB = 4,   // pairs with 7
    ePathNodeClimbA = 6,          // links between two of these ignore the height limit
    ePathNodeDoorSideClosedB = 7,
    ePathNodeDoorSideClosedA = 8,
    ePathNodeClimbB = 10,
    ePathNodeGrenadeA = 15,
    ePathNodeGrenadeB = 16,
    ePathNodeMountedWeapon = 17,
    ePathNodeAlarm = 18,
};

constexpr int kPathNodeHeadBytes = 28;
constexpr int kPathNodeOrientedHeadBytes = 44;
// Node indexes are 12 bits wide.
constexpr int kPathGraphMaxNodes = 4096;

// One half of a link word: bits 0-11 index A, 12-23 index B, bit 24 flag
// of A, bit 25 flag of B. Index 0 ends a list.
struct PathNodeLink {
    int index;
    bool flagged;  // not followed by A*
    static PathNodeLink Read(const std::uint32_t* word, int half) {
        const std::uint32_t w = *word;
        return half == 0 ? PathNodeLink{static_cast<int>(w & 0xFFF), ((w >> 24) & 1) != 0}
                         : PathNodeLink{static_cast<int>((w >> 12) & 0xFFF), ((w >> 25) & 1) != 0};
    }
};

// Calls fn(link) for every link of a list, A then B of each word, up to the
// first index 0; fn returns false to stop early.
template <typename Fn>
void ForEachPathNodeLink(const std::uint32_t* words, Fn&& fn) {
    for (;; ++words) {
        for (int half = 0; half < 2; ++half) {
            const PathNodeLink link = PathNodeLink::Read(words, half);
            if (link.index == 0) return;
            if (!fn(link)) return;
        }
    }
}

struct PathGraphNode {
    std::uint32_t flags;
    std::int16_t type;
    std::uint16_t reserved6;
    std::int32_t blockedUntil;  // GameTime below this: blocked
    std::int32_t reserved12;
    RwV3d position;

    bool Has(std::uint32_t bits) const { return (flags & bits) != 0; }
    // x, y, z, w; none without NODE_ORIENTED.
    const float* Orientation() const {
        return Has(NODE_ORIENTED) ? reinterpret_cast<const float*>(Bytes() + kPathNodeHeadBytes) : nullptr;
    }
    const std::uint32_t* Links() const {
        return reinterpret_cast<const std::uint32_t*>(
            Bytes() + (Has(NODE_ORIENTED) ? kPathNodeOrientedHeadBytes : kPathNodeHeadBytes));
    }
    bool IsBlocked(float gameTime) const { return gameTime < static_cast<float>(blockedUntil); }

    // NODE_COVER, NODE_CORNER and the four peek bits, as scripts read them.
    std::uint32_t GetPeekFlags() const { return flags & 0x0F42; }
    int GetType() const { return type; }
    // Where an AI at this cover point raises its head or weapon: a local
    // offset (x to the side, y up) and a yaw in degrees in angles[1].
    // Both are cleared first; angles may be null.
    void GetPeekOffset(RwV3d* offset, RwV3d* angles) const;
    // The peek offset turned by the node's orientation and placed at it.
    RwV3d GetPeekPoint() const;
    // A point given in the node's own frame: turned by its orientation (none
    // without one) and placed at the node.
    RwV3d ToWorld(const RwV3d& local) const;

private:
    const std::uint8_t* Bytes() const { return reinterpret_cast<const std::uint8_t*>(this); }
};
static_assert(sizeof(PathGraphNode) == kPathNodeHeadBytes, "the node head is read in place");

// The direction the node faces (the "at" axis of its orientation), written
// to out and answered; none when the node has no orientation.
const RwV3d* PathGraphNodeDirection(const PathGraphNode* node, RwV3d* out);
