/*
 * Keeps a linked list of script objects with three arguments each and serves them in turn through
 * a service function, a limited number per interval. An entry stays while its service returns
 * non-zero and its target lives; the remove function hears of each entry that leaves. A target is
 * known by handle and serial together, and serial -1 marks an entry dropped while being served.
 * m_current names that entry, so Drop leaves its removal to Update, and AddNext can insert right
 * behind it.
 */
#include "script/messaging/tavisched.h"

#include "script/objects/script_object.h"

void tavisched::Create(int capacity, int interval, int budget, bool unique, ServiceFunction serviceFn,
                       RemoveFunction removeFn) {
    // Runs before the new settings are stored, so entries left from earlier use are reported to
    // their own remove function.
    if (m_pool.Capacity() > 0) Destroy();
    m_capacity = capacity;
    m_interval = interval;
    m_budget = budget;
    m_unique = unique;
    m_serviceFn = serviceFn;
    m_removeFn = removeFn;
    m_accumulated = 0.0f;
    m_droppedCurrent = false;
    m_head = m_tail = m_current = nullptr;
    m_count = 0;
    m_pool.Create(capacity, sizeof(Entry), "tavisched::m_freeList", 8, false);
}

ScriptObject* tavisched::LiveTarget(const Entry* entry) const {
    if (entry->serial == -1) return nullptr;
    ScriptObject* target = ResolveScriptObject(entry->target);
    return target && target->GetSerial() == entry->serial ? target : nullptr;
}

tavisched::Entry* tavisched::FindUnique(const ScriptObject* target) const {
    for (Entry* e = m_head; e; e = e->next) {
        if (e->target == target->m_handle && e->serial != -1 && e->serial == target->GetSerial()) return e;
    }
    return nullptr;
}

// The list has single links, so the predecessor is searched from the head. When the last entry
// goes, the tail falls back to that predecessor, or to null if the list is now empty.
void tavisched::Unlink(Entry* entry) {
    Entry* prev = nullptr;
    for (Entry* e = m_head; e && e != entry; e = e->next) prev = e;
    if (prev)
        prev->next = entry->next;
    else
        m_head = entry->next;
    if (m_tail == entry) m_tail = prev;
    entry->next = nullptr;
}

// With m_unique a target that is already listed gets the new arguments and keeps its handle and
// place, unless it is to be served next. The entry being served is never moved, because Update
// still reads its next link.
ObjectHandle tavisched::Insert(ScriptObject* target, std::uint32_t a0, std::uint32_t a1, std::uint32_t a2, bool next) {
    if (!target) return 0;
    Entry* e = m_unique ? FindUnique(target) : nullptr;
    if (e) {
        e->a0 = a0;
        e->a1 = a1;
        e->a2 = a2;
        e->serial = target->GetSerial();
        if (!next || e == m_current) return e->handle;
        // Moved to be served next.
        Unlink(e);
    } else {
        e = static_cast<Entry*>(m_pool.Alloc());
        if (!e) return 0;
        *e = Entry{0, target->m_handle, a0, a1, a2, target->GetSerial(), nullptr, 0};
        e->handle = AllocHandle(e, eHandleSchedEntry);
        if (!e->handle) {
            m_pool.Free(e);
            return 0;
        }
        ++m_count;
    }
    if (next && m_current && Contains(m_current)) {
        // While A is served in A, B, C, adding D gives A, D, B, C; adding E after that gives A, E,
        // D, B, C.
        e->next = m_current->next;
        m_current->next = e;
        if (m_tail == m_current) m_tail = e;
    } else if (next) {
        e->next = m_head;
        m_head = e;
        if (!m_tail) m_tail = e;
    } else {
        if (m_tail)
            m_tail->next = e;
        else
            m_head = e;
        m_tail = e;
    }
    return e->handle;
}

ObjectHandle tavisched::Add(ScriptObject* target, std::uint32_t a0, std::uint32_t a1, std::uint32_t a2) {
    return Insert(target, a0, a1, a2, false);
}

ObjectHandle tavisched::AddNext(ScriptObject* target, std::uint32_t a0, std::uint32_t a1, std::uint32_t a2) {
    return Insert(target, a0, a1, a2, true);
}

// The entry is out of the list before the remove function runs, but its handle is freed
// afterwards. The function gets a null target when the handle no longer resolves or belongs to an
// object with another serial.
void tavisched::RemoveEntry(Entry* entry) {
    Unlink(entry);
    if (m_removeFn) {
        ScriptObject* target = ResolveScriptObject(entry->target);
        // A dropped entry's target is still its own while its handle lives.
        if (target && entry->serial != -1 && target->GetSerial() != entry->serial) target = nullptr;
        m_removeFn(target, entry->a0, entry->a1, entry->a2);
    }
    FreeHandle(entry->handle);
    entry->handle = 0;
    m_pool.Free(entry);
    --m_count;
}

void tavisched::Drop(Entry* entry) {
    if (entry == m_current) {
        entry->serial = -1;
        m_droppedCurrent = true;
        return;
    }
    RemoveEntry(entry);
}

void tavisched::Remove(ObjectHandle entryHandle) {
    auto* e = static_cast<Entry*>(ResolveHandleAs(entryHandle, eHandleSchedEntry));
    // The handle may belong to an entry of another scheduler, so membership in this list is
    // checked too.
    if (!e || !Contains(e)) return;
    Drop(e);
}

void tavisched::RemoveTarget(const ScriptObject* target) {
    if (!target) return;
    for (Entry* e = m_head; e;) {
        Entry* next = e->next;
        if (e->target == target->m_handle) Drop(e);
        e = next;
    }
}

// Ignores interval and budget. Entries with a dead target count as finished and are removed.
void tavisched::ServeAll(ServiceFunction fn) {
    if (!fn) return;
    for (Entry* e = m_head; e;) {
        ScriptObject* target = LiveTarget(e);
        int result = target ? fn(target, e->a0, e->a1, e->a2) : 0;
        Entry* next = e->next;
        if (result == 0) Drop(e);
        e = next;
    }
}

void tavisched::Update(float frameTime) {
    m_droppedCurrent = false;
    m_accumulated += frameTime;
    if (m_accumulated < static_cast<float>(m_interval) || !m_head) return;
    Entry* e = m_head;
    Entry* lastKept = nullptr;
    for (int visited = 0; e && visited < m_budget; ++visited) {
        int result = 0;
        if (ScriptObject* target = LiveTarget(e)) {
            m_current = e;
            result = m_serviceFn ? m_serviceFn(target, e->a0, e->a1, e->a2) : 0;
            m_current = nullptr;
        }
        // Read after the service call, so an entry that the call added next is reached in this
        // same cycle if the budget allows.
        Entry* next = e->next;
        if (result == 0 || m_droppedCurrent)
            RemoveEntry(e);
        else
            lastKept = e;
        m_droppedCurrent = false;
        e = next;
    }
    // The visited part goes behind the rest: the next cycle starts with the
    // first entry this one did not reach.
    if (lastKept && e) {
        // With A, B, C, D, E, a budget of 2 and both kept, the order becomes C, D, E, A, B.
        m_tail->next = m_head;
        m_head = e;
        lastKept->next = nullptr;
        m_tail = lastKept;
    }
    // One interval is taken off per cycle, not the whole sum: with interval 10 and 25 accumulated,
    // 15 remain and the next call serves again.
    m_accumulated -= static_cast<float>(m_interval);
}

bool tavisched::Contains(const Entry* entry) const {
    for (const Entry* e = m_head; e; e = e->next)
        if (e == entry) return true;
    return false;
}

void tavisched::Clear() {
    for (Entry* e = m_head; e;) {
        Entry* next = e->next;
        Drop(e);
        e = next;
    }
}

void tavisched::Destroy() {
    // Cleared first so that Drop removes every entry instead of marking one, and all of them leave
    // before their pool is destroyed.
    m_current = nullptr;
    Clear();
    m_pool.Destroy(true);
    m_head = m_tail = nullptr;
    m_count = 0;
}
