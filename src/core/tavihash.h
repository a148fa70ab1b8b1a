#pragma once
// Chained hash table of item pointers with a fixed node pool. The table
// never owns its items: it hashes and compares them through the two
// functions it was created with. An item's bucket is its hash taken as
// unsigned modulo the bucket count; new items go to the head of their chain.

#include "core/fixed_pool.h"

#include <cstdint>

class tavihash {
public:
    using HashFunction = std::uint32_t (*)(const void* item);
    using EqualFunction = bool (*)(const void* a, const void* b);
    // Return 0 to stop the walk.
    using VisitFunction = int (*)(void* item, void* context);

    tavihash() = default;
    ~tavihash() { Destroy(); }
    tavihash(const tavihash&) = delete;
    tavihash& operator=(const tavihash&) = delete;

    // Allocates the node pool and the empty bucket array. The name is used
    // in the node pool's log lines only.
    void Create(int nodeCount, int bucketCount, HashFunction hash, EqualFunction equal,
                const char* name = "tavihash::m_pool");
    // Frees the buckets and nodes; the items are left alone.
    void Destroy();
    bool IsCreated() const { return m_buckets != nullptr; }

    // False (and nothing changes) when an equal item is already present or
    // no node is free.
    bool Insert(void* item);
    // Unlinks the first item equal to the key and answers it; null when
    // there is none.
    void* Remove(const void* key);
    void* Find(const void* key) const;
    // Every item, bucket by bucket, in chain order. The next node is taken
    // before the call, so the visitor may remove the item it is given.
    void ForEach(VisitFunction visit, void* context);

    int Count() const { return m_nodes.InUseCount(); }

private:
    struct Node {
        void* item;
        Node* next;
    };

    std::uint32_t BucketOf(const void* item) const { return m_hash(item) % static_cast<std::uint32_t>(m_bucketCount); }

    FixedPool m_nodes;
    Node** m_buckets = nullptr;
    int m_bucketCount = 0;
    HashFunction m_hash = nullptr;
    EqualFunction m_equal = nullptr;
};
