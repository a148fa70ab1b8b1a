/*
 * Links and unlinks nodes between two sentinels, so no operation needs a case for an empty list or
 * for either end.
 */
#include "core/dlist.h"

void DList::Init() {
    m_first.next = &m_last;
    m_first.previous = nullptr;
    m_last.next = nullptr;
    m_last.previous = &m_first;
}

void DList::AddTail(DListNode* node) {
    node->next = &m_last;
    node->previous = m_last.previous;
    m_last.previous = node;
    node->previous->next = node;
}

void DList::InsertAfter(DListNode* p, DListNode* q) {
    q->next = p->next;
    p->next = q;
    q->previous = p;
    q->next->previous = q;
}

void DList::Remove(DListNode* node) {
    node->previous->next = node->next;
    node->next->previous = node->previous;
}

DListNode* DListIterator::RemoveCurrent() {
    if (!IsValid()) return nullptr;
    DListNode* node = m_current;
    // Stepping back may land on the first sentinel, where IsValid is false until Next is called.
    m_current = node->previous;
    DList::Remove(node);
    return node;
}
