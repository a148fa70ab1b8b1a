#pragma once
// The sorted entity pass: for one section world, the entity atomics in its
// visible sectors go into three depth-sorted trees (one per render group)
// and are drawn back to front with the render states of their tree.

#include "platform/rw/rw_types.h"

struct RpAtomic;
struct RpWorld;
struct RwCamera;

constexpr int kSortedAtomicCapacity = 400;

struct SortedAtomicNode {
    float depth;
    RpAtomic* atomic;
    SortedAtomicNode* left;
    SortedAtomicNode* right;
};

struct SortedAtomicList {
    int count = 0;
    SortedAtomicNode nodes[kSortedAtomicCapacity];
    SortedAtomicNode* roots[3] = {nullptr, nullptr, nullptr};
};

void RenderSortedEntities(RwCamera* camera, RpWorld* world, int usePvs);
// Stores the atomic in its group's tree; when the list is full it is drawn
// at once instead.
void SortedAtomicInsert(SortedAtomicList* list, RpAtomic* atomic, float depth);
// In order: larger depths first, equal depths in insertion order.
void RenderSortedTree(SortedAtomicList* list, SortedAtomicNode* node);
// The tree an atomic sorts into: its owner's render group, 0 without an
// owner or for a group outside 0..2.
int SortedAtomicGroup(const RpAtomic* atomic);
