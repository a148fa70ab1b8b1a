#include "framework/cevent.h"

#include "core/heap_layer.h"
#include "framework/block_free_list.h"
#include "framework/delete_events.h"

#include <cstring>

namespace {

constexpr int kDefaultLinkBlock = 20;
constexpr int kDefaultRecordBlock = 10;
constexpr std::uint32_t kNameTag = 2;

// The event system's free lists and record list: every event in the program shares them.
BlockFreeList g_links;
BlockFreeList g_records;

// Shared by every event, as the free lists above.
// The global record list: a record-shaped sentinel, new records at the front.
CEventRecord g_sentinel = {{nullptr, nullptr, nullptr, 1, 0xFFFF}, nullptr, nullptr, 0, 0,
                           &g_sentinel, &g_sentinel, 0, 0, 0};

void EnsureFreeLists() {
    if (!g_links.IsCreated() || !g_records.IsCreated()) CEventCreateFreeLists(0, 0);
}

char* CopyText(const char* text) {
    std::size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(MemAllocTagged(n, kNameTag));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

bool SameText(const char* a, std::uint32_t hashA, const char* b, std::uint32_t hashB) {
    if (hashA != hashB) return false;
    if (!a || !b) return a == b;
    return std::strcmp(a, b) == 0;
}

CEventRecord* FindByName(const char* name, std::uint32_t hash) {
    for (CEventRecord* r = g_sentinel.next; r != &g_sentinel; r = r->next)
        if (SameText(r->name, r->nameHash, name, hash)) return r;
    return nullptr;
}

void FreeRecord(CEventRecord* r) {
    MemFree(r->name);
    MemFree(r->format);
    r->next->previous = r->previous;
    r->previous->next = r->next;
    g_records.Free(r);
}

void RemoveLink(CEventLink* link) {
    link->previous->next = link->next;
    if (link->next) link->next->previous = link->previous;
    g_links.Free(link);
}

CEventLink* FindLink(CEventRecord* r, const CEventHandler* handler) {
    for (CEventLink* l = r->FirstLink(); l; l = l->next)
        if (l->handler == handler) return l;
    return nullptr;
}

// Takes the link out now, or marks it for the end of the send under way.
void DropLink(CEventRecord* r, CEventLink* link) {
    if (r->sendDepth > 0) {
        link->handler = nullptr;
        r->purgePending = 1;
    } else {
        RemoveLink(link);
    }
}

void Purge(CEventRecord* r) {
    CEventLink* l = r->FirstLink();
    while (l) {
        CEventLink* next = l->next;
        if (!l->handler) RemoveLink(l);
        l = next;
    }
    r->purgePending = 0;
}

}  // namespace

std::uint32_t NameHashShiftXor(const char* text) {
    std::uint32_t hash = 0;
    if (!text) return 0;
    for (const char* p = text; *p; ++p) {
        auto byte = static_cast<std::int32_t>(static_cast<std::int8_t>(*p));
        hash = (hash << 1) ^ static_cast<std::uint32_t>(byte);
    }
    return hash;
}

void CEventCreateFreeLists(int linkBlock, int recordBlock) {
    if (!g_links.IsCreated()) g_links.Create(sizeof(CEventLink), linkBlock > 0 ? linkBlock : kDefaultLinkBlock);
    if (!g_records.IsCreated())
        g_records.Create(sizeof(CEventRecord), recordBlock > 0 ? recordBlock : kDefaultRecordBlock);
}

void CEventDestroyFreeLists() {
    while (g_sentinel.next != &g_sentinel) FreeRecord(g_sentinel.next);
    g_records.Destroy();
    g_links.Destroy();
}

CEventRecord* CEventFindRecord(const char* name) { return FindByName(name, NameHashShiftXor(name)); }
int CEventLiveRecords() { return g_records.InUse(); }
int CEventLiveLinks() { return g_links.InUse(); }

void CEvent::Clear() {
    m_record = nullptr;
    m_linkCount = 0;
    m_registrationCount = 0;
}

void CEvent::Register(const char* name, const char* format) {
    if (!name || !*name) {
        Clear();
        return;
    }
    std::uint32_t nameHash = NameHashShiftXor(name);
    std::uint32_t formatHash = NameHashShiftXor(format);
    CEventRecord* r = nullptr;
    if (m_registrationCount > 0 && m_record && SameText(m_record->name, m_record->nameHash, name, nameHash))
        r = m_record;
    else
        r = FindByName(name, nameHash);
    if (r) {
        // A record without a format takes the first one given; a different
        // format is not reported and the record keeps its own.
        if (!r->format && format) {
            r->format = CopyText(format);
            r->formatHash = r->format ? formatHash : 0;
        }
    } else {
        EnsureFreeLists();
        void* memory = g_records.Alloc();
        if (!memory) {
            Clear();
            return;
        }
        r = static_cast<CEventRecord*>(memory);
        *r = CEventRecord{{nullptr, nullptr, nullptr, 1, 0xFFFF}, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0, 0};
        r->name = CopyText(name);
        if (!r->name) {
            g_records.Free(r);
            Clear();
            return;
        }
        if (format) r->format = CopyText(format);
        r->nameHash = nameHash;
        r->formatHash = r->format ? formatHash : 0;
        r->next = g_sentinel.next;
        r->previous = &g_sentinel;
        g_sentinel.next->previous = r;
        g_sentinel.next = r;
    }
    m_record = r;
    ++m_registrationCount;
    ++r->registrations;
}

void CEvent::Unregister() {
    if (!m_record) return;
    if (m_registrationCount == 0) {
        Clear();
        return;
    }
    CEventRecord* r = m_record;
    --m_registrationCount;
    --r->registrations;
    if (m_registrationCount == 0) Clear();
    if (r->registrations > 0 || r->FirstLink()) return;
    FreeRecord(r);
}

int CEvent::Send(std::uintptr_t data) {
    CEventRecord* r = m_record;
    if (!r || !r->FirstLink()) return 0;
    CEventMessage message{r, data};
    ++r->sendDepth;
    for (CEventLink* l = r->FirstLink(); l; l = l->next) {
        // The next link is read after the call: a link inserted behind this
        // one during the send is reached in it.
        if (l->handler && l->handler->m_enabled) l->handler->HandleEvents(message);
    }
    // Only the outermost send purges: an inner one must not free a link
    // that an outer walk still stands on.
    if (--r->sendDepth == 0 && r->purgePending) Purge(r);
    return 1;
}

void CEvent::DestroyLinkedHandlers() {
    CEventRecord* r = m_record;
    if (!r) return;
    while (CEventLink* first = r->FirstLink()) {
        CEventHandler* handler = first->handler;
        if (!handler) {
            RemoveLink(first);
            continue;
        }
        delete handler;
        // The destructor leaves the deletion events; a link to any other
        // event that survived it would name a dead handler, so it goes too
        // (the pointer is compared, never followed).
        if (r->FirstLink() == first && first->handler == handler) RemoveLink(first);
    }
}

CEventHandler::~CEventHandler() {
    // This handler's own part is gone: it must not receive its own notice.
    m_enabled = 0;
    CEvent& onDelete = OnDeleteEntityEvent();
    if (onDelete.HasLinks()) onDelete.Send(reinterpret_cast<std::uintptr_t>(this));
    UnlinkAll(DeleteEventHandlerEvent());
    UnlinkAll(DeleteEntityEvent());
}

int CEventHandler::Link(CEvent& handle, const char* format, std::uint16_t priority) {
    CEventRecord* r = handle.m_record;
    if (!r) return 0;
    if (CEventLink* l = FindLink(r, this)) {
        ++handle.m_linkCount;
        ++l->count;
        return 1;
    }
    if (format && r->format && !SameText(r->format, r->formatHash, format, NameHashShiftXor(format))) return 0;
    EnsureFreeLists();
    auto* link = static_cast<CEventLink*>(g_links.Alloc());
    if (!link) return 0;
    link->handler = this;
    link->count = 1;
    link->priority = priority;
    // After every link of higher priority, before the first of lower or equal.
    CEventLink* at = &r->head;
    while (at->next && at->next->priority > priority) at = at->next;
    link->next = at->next;
    link->previous = at;
    if (at->next) at->next->previous = link;
    at->next = link;
    ++handle.m_linkCount;
    return 1;
}

void CEventHandler::Unlink(CEvent& handle) {
    CEventRecord* r = handle.m_record;
    if (!r || handle.m_linkCount == 0 || !r->name) return;
    CEventLink* l = FindLink(r, this);
    if (!l) return;
    --handle.m_linkCount;
    if (--l->count > 0) return;
    DropLink(r, l);
}

void CEventHandler::UnlinkAll(CEvent& handle) {
    CEventRecord* r = handle.m_record;
    if (!r) return;
    CEventLink* l = FindLink(r, this);
    if (!l) return;
    handle.m_linkCount = l->count >= handle.m_linkCount ? 0 : static_cast<std::uint16_t>(handle.m_linkCount - l->count);
    l->count = 0;
    DropLink(r, l);
}
