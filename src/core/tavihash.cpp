/*
 * Keeps item pointers in singly linked chains, one per bucket, with nodes taken from a pool that
 * Create sizes once. Insert, Remove and Find pick a chain through BucketOf and then compare with
 * m_equal, so items that are equal must also hash alike. A non-null m_buckets marks the table as
 * usable; without it these methods and ForEach return at once.
 */
#include "core/tavihash.h"

#include "core/heap_layer.h"
#include "core/host_log.h"

#include <new>

void tavihash::Create(int nodeCount, int bucketCount, HashFunction hash, EqualFunction equal, const char* name) {
    // Create on a live table starts over, and a call refused below leaves the table without
    // buckets.
    Destroy();
    if (nodeCount <= 0 || bucketCount <= 0 || !hash || !equal) {
        HostLog("%s: cannot make a table of %d nodes in %d buckets\n", name, nodeCount, bucketCount);
        return;
    }
    m_buckets = static_cast<Node**>(MemAllocArray(sizeof(Node*) * static_cast<std::size_t>(bucketCount)));
    if (!m_buckets) {
        HostLog("%s: no memory for %d buckets\n", name, bucketCount);
        return;
    }
    for (int i = 0; i < bucketCount; ++i) m_buckets[i] = nullptr;
    m_nodes.Create(nodeCount, static_cast<int>(sizeof(Node)), name, 8, false);
    m_bucketCount = bucketCount;
    m_hash = hash;
    m_equal = equal;
}

void tavihash::Destroy() {
    if (m_buckets) MemFreeArray(m_buckets);
    m_buckets = nullptr;
    m_bucketCount = 0;
    m_nodes.Destroy(false);
}

bool tavihash::Insert(void* item) {
    if (!m_buckets || !item) return false;
    if (Find(item)) return false;
    void* memory = m_nodes.Alloc();
    if (!memory) return false;
    Node*& head = m_buckets[BucketOf(item)];
    // The initializer reads the old head before the assignment replaces it, so the new node links
    // to the former first node.
    head = new (memory) Node{item, head};
    return true;
}

void* tavihash::Remove(const void* key) {
    if (!m_buckets || !key) return nullptr;
    // link is the address of the pointer that leads to the node, so unlinking the head takes the
    // same write as unlinking a later node.
    for (Node** link = &m_buckets[BucketOf(key)]; *link; link = &(*link)->next) {
        if (m_equal((*link)->item, key)) {
            Node* node = *link;
            // The item is read out before Free gives the node back to the pool.
            void* item = node->item;
            *link = node->next;
            m_nodes.Free(node);
            return item;
        }
    }
    return nullptr;
}

void* tavihash::Find(const void* key) const {
    if (!m_buckets || !key) return nullptr;
    for (Node* node = m_buckets[BucketOf(key)]; node; node = node->next) {
        if (m_equal(node->item, key)) return node->item;
    }
    return nullptr;
}

void tavihash::ForEach(VisitFunction visit, void* context) {
    if (!m_buckets || !visit) return;
    for (int b = 0; b < m_bucketCount; ++b) {
        Node* node = m_buckets[b];
        while (node) {
            Node* next = node->next;
            if (visit(node->item, context) == 0) return;
            node = next;
        }
    }
}
