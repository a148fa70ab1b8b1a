#pragma once
// A doubly linked list of fixed-size values held inline in nodes taken
// from an allocator. Removed nodes wait on a spare list and are reused, so
// a busy queue stops allocating once it has reached its working size.

#include <cstddef>
#include <cstdint>

class cAllocator;

class cList {
public:
    struct Node {
        Node* previous;
        Node* next;
        // The value follows, aligned for any type.
        void* Value() { return reinterpret_cast<unsigned char*>(this) + kValueOffset; }
    };
    static constexpr std::size_t kValueOffset = 16;
    static_assert(sizeof(Node) <= kValueOffset);

    // Every value of the list has valueSize bytes.
    cList(cAllocator* allocator, std::uint32_t valueSize);
    ~cList() { Reset(); }
    cList(const cList&) = delete;
    cList& operator=(const cList&) = delete;

    // Room for one more value after the tail, for the caller to fill; none
    // when the allocator has nothing.
    void* PushBack();
    // Do nothing on an empty list.
    void PopFront();
    void PopBack();

    // Walking: SetCursor(Head()), then follow Node::next.
    Node* Head() const { return m_head; }
    Node* Tail() const { return m_tail; }
    Node* Cursor() const { return m_cursor; }
    void SetCursor(Node* node) { m_cursor = node; }
    bool HasCursor() const { return m_cursor != nullptr; }
    // Removes the cursor's node and moves the cursor on; the next value, or
    // none (and no cursor) at the end or without a cursor.
    void* RemoveAtCursor();

    std::uint32_t Count() const { return m_count; }
    std::uint32_t SpareCount() const;
    std::uint32_t ValueSize() const { return m_valueSize; }

    void Clear();
    void ReleaseSpare();
    void Reset() {
        Clear();
        ReleaseSpare();
    }

private:
    void Unlink(Node* node);
    void ToSpare(Node* node);

    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    Node* m_cursor = nullptr;
    Node* m_spare = nullptr;
    std::uint32_t m_count = 0;
    std::uint32_t m_valueSize;
    cAllocator* m_allocator;
};
