#pragma once
// Framework events: named broadcast channels inside the program. An event
// is registered by name (with an optional data-format string naming the
// type of the word sent with it); handlers link themselves to it with a
// 16-bit priority and a send calls every linked, enabled handler in
// descending priority, newest-linked first among equals.

#include "framework/framework_object.h"

#include <cstdint>

struct CEventRecord;
class CEventHandler;

// Every link the game makes uses this priority.
constexpr std::uint16_t kEventPriorityDefault = 0x8000;

// What a send passes: the event's record and one data word (a value or a
// pointer, as the event's format says).
struct CEventMessage {
    CEventRecord* record = nullptr;
    std::uintptr_t data = 0;

    template <class T>
    T* Pointer() const {
        return reinterpret_cast<T*>(data);
    }
};

// One receiver's link to one event; the list runs in descending priority.
struct CEventLink {
    CEventLink* next;
    CEventLink* previous;  // the first link's previous is the record's head link
    CEventHandler* handler;  // none once unlinked during a send
    std::int32_t count;
    std::uint16_t priority;
};

// The shared record of one named event.
struct CEventRecord {
    CEventLink head;  // head.next is the first real link; priority 0xFFFF
    char* name;
    char* format;
    std::uint32_t nameHash;
    std::uint32_t formatHash;
    CEventRecord* next;
    CEventRecord* previous;
    std::int32_t registrations;
    std::int32_t purgePending;
    std::int32_t sendDepth;  // sends of this event under way (nested sends count)

    CEventLink* FirstLink() const { return head.next; }
};

// The handle by which code refers to an event.
class CEvent {
public:
    CEvent() = default;
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    // Binds the handle to the event of that name, creating its record when
    // needed; a null or empty name leaves the handle unbound.
    void Register(const char* name, const char* format);
    // Drops one registration; the record goes when nothing refers to it.
    void Unregister();
    // 1 when the event had links, else 0.
    int Send(std::uintptr_t data = 0);
    // Destroys every handler linked to the event.
    void DestroyLinkedHandlers();

    bool IsBound() const { return m_record != nullptr; }
    bool HasLinks() const { return m_record && m_record->FirstLink(); }
    // Whether a message is this event's.
    bool Is(const CEventMessage& message) const { return m_record && message.record == m_record; }
    CEventRecord* Record() const { return m_record; }
    std::uint16_t LinkCount() const { return m_linkCount; }
    std::uint16_t RegistrationCount() const { return m_registrationCount; }

private:
    friend class CEventHandler;
    void Clear();

    CEventRecord* m_record = nullptr;
    std::uint16_t m_linkCount = 0;
    std::uint16_t m_registrationCount = 0;
};

// Base of every event receiver. A class unlinks itself from every event it
// linked before its CEventHandler part is destroyed; the base destructor
// tells iMsgOnDeleteEntity's listeners and leaves the two deletion events.
class CEventHandler : public FrameworkObject {
public:
    CEventHandler() = default;
    virtual ~CEventHandler();
    CEventHandler(const CEventHandler&) = delete;
    CEventHandler& operator=(const CEventHandler&) = delete;

    virtual void HandleEvents(const CEventMessage& message) = 0;

    // 1 linked, 0 refused (unbound handle, format mismatch, no link entry).
    int Link(CEvent& handle, const char* format = nullptr, std::uint16_t priority = kEventPriorityDefault);
    // Drops one link count; the link goes when its count reaches 0.
    void Unlink(CEvent& handle);
    // Drops the link whatever its count.
    void UnlinkAll(CEvent& handle);

    // A send passes over a handler whose flag is 0.
    std::int32_t m_enabled = 1;
};

// The event name hash: shift left by one, then XOR the byte taken as a
// signed 8-bit value; a null string hashes to 0.
std::uint32_t NameHashShiftXor(const char* text);

// The record and link free lists (block sizes 0 mean 20 links, 10 records).
// Registering or linking creates them with the defaults when they are missing.
void CEventCreateFreeLists(int linkBlock, int recordBlock);
// Frees every record still left, then the record list, then the link list.
void CEventDestroyFreeLists();

// For tests and diagnostics: the record of a name, and the live counts.
CEventRecord* CEventFindRecord(const char* name);
int CEventLiveRecords();
int CEventLiveLinks();
