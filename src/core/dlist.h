#pragma once
// Intrusive doubly linked list. A node is embedded at the start of the
// object it links. The list's two sentinels act as pseudo-nodes before the
// first and after the last node; each has one null link, which is how an
// iterator knows it has left the list.

struct DListNode {
    DListNode* next = nullptr;
    DListNode* previous = nullptr;

    // The object begins with its node.
    DListNode* Object() { return this; }
};

class DList {
public:
    DList() { Init(); }
    DList(const DList&) = delete;
    DList& operator=(const DList&) = delete;

    void Init();
    void AddTail(DListNode* node);
    void InsertAfter(DListNode* p, DListNode* q);
    // Unlinks the node; its own links are left as they were.
    static void Remove(DListNode* node);

    // The first node, or the after-last pseudo-node of an empty list.
    DListNode* Head() const { return m_first.next; }
    DListNode* Tail() const { return m_last.previous; }
    bool IsEmpty() const { return m_first.next == &m_last; }

private:
    DListNode m_first;  // next = first node, previous = null
    DListNode m_last;   // next = null, previous = last node
};

class DListIterator {
public:
    explicit DListIterator(DList& list) : m_current(list.Head()) {}

    DListNode* Current() const { return m_current; }
    bool IsValid() const { return m_current && m_current->next && m_current->previous; }
    void Next() { m_current = m_current->next; }
    void Prev() { m_current = m_current->previous; }
    DListIterator& operator++() {
        Next();
        return *this;
    }
    // Unlinks the current node and steps back, so that Next reaches the node
    // after it. None when the iterator is on a pseudo-node.
    DListNode* RemoveCurrent();

private:
    DListNode* m_current;
};
