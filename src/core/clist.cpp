/*
 * Moves nodes between two chains: the live list, linked both ways, and the spare list, linked
 * through next alone. PushBack takes a spare node before it asks the allocator. Every removal goes
 * through Unlink and then ToSpare, so memory returns to the allocator only in ReleaseSpare.
 */
#include "core/clist.h"

#include "core/allocator.h"

cList::cList(cAllocator* allocator, std::uint32_t valueSize) : m_valueSize(valueSize), m_allocator(allocator) {}

void* cList::PushBack() {
    Node* node = m_spare;
    if (node) {
        m_spare = node->next;
    } else {
        // A list without an allocator never gains a node.
        if (!m_allocator) return nullptr;
        node = static_cast<Node*>(m_allocator->Alloc(kValueOffset + m_valueSize));
        if (!node) return nullptr;
    }
    node->previous = m_tail;
    node->next = nullptr;
    if (m_tail) {
        m_tail->next = node;
    } else {
        m_head = node;
    }
    m_tail = node;
    ++m_count;
    return node->Value();
}

void cList::Unlink(Node* node) {
    if (node->previous) {
        node->previous->next = node->next;
    } else {
        m_head = node->next;
    }
    if (node->next) {
        node->next->previous = node->previous;
    } else {
        m_tail = node->previous;
    }
    // The cursor must not stay on a node that is about to become spare.
    if (m_cursor == node) m_cursor = nullptr;
    --m_count;
}

void cList::ToSpare(Node* node) {
    node->previous = nullptr;
    node->next = m_spare;
    m_spare = node;
}

void cList::PopFront() {
    if (!m_head) return;
    Node* node = m_head;
    Unlink(node);
    ToSpare(node);
}

void cList::PopBack() {
    if (!m_tail) return;
    Node* node = m_tail;
    Unlink(node);
    ToSpare(node);
}

void* cList::RemoveAtCursor() {
    Node* node = m_cursor;
    if (!node) return nullptr;
    // Read before the removal, because ToSpare overwrites next and Unlink clears the cursor.
    Node* following = node->next;
    Unlink(node);
    ToSpare(node);
    m_cursor = following;
    return following ? following->Value() : nullptr;
}

std::uint32_t cList::SpareCount() const {
    std::uint32_t n = 0;
    for (Node* s = m_spare; s; s = s->next) ++n;
    return n;
}

void cList::Clear() {
    while (m_head) PopFront();
    m_cursor = nullptr;
}

void cList::ReleaseSpare() {
    while (m_spare) {
        Node* node = m_spare;
        // The link is read before Free gives up the node that holds it.
        m_spare = node->next;
        m_allocator->Free(node);
    }
}
