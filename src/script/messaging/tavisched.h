#pragma once
// A time-sliced work list: entries (a target script object and three
// argument words) are served a few per cycle, in rotation, by the list's
// service function, so that costly per-object checks spread over frames.
// An entry stays until its service function answers 0, its target goes
// (or its handle slot is reused: the target's serial no longer matches),
// or it is removed; the remove function hears of every entry that leaves.
// Each list is owned by the module that uses it. Main thread only.

#include "core/fixed_pool.h"
#include "script/objects/handle_table.h"

#include <cstdint>

class ScriptObject;

class tavisched {
public:
    using ServiceFunction = int (*)(ScriptObject* target, std::uint32_t a0, std::uint32_t a1, std::uint32_t a2);
    // The target is null when it is gone.
    using RemoveFunction = void (*)(ScriptObject* target, std::uint32_t a0, std::uint32_t a1, std::uint32_t a2);

    struct Entry {
        ObjectHandle handle;  // its own handle (kind 5)
        ObjectHandle target;
        std::uint32_t a0, a1, a2;
        std::int32_t serial;  // the target's serial when made; -1: dropped while being served
        Entry* next;
        std::uint32_t poolLink;  // room for the pool's free link
    };

    tavisched() = default;
    tavisched(const tavisched&) = delete;
    tavisched& operator=(const tavisched&) = delete;

    // capacity entries; a cycle every interval frame-time units visits
    // budget entries; unique: one entry per live target.
    void Create(int capacity, int interval, int budget, bool unique, ServiceFunction serviceFn, RemoveFunction removeFn);
    // Appends an entry (unique: updates the target's entry in place) and
    // answers its handle; 0, with nothing added, for a null target or an
    // exhausted pool or handle table.
    ObjectHandle Add(ScriptObject* target, std::uint32_t a0, std::uint32_t a1, std::uint32_t a2);
    // As Add, but the entry is served next: right after the entry being
    // served when called from a service function, else at the head.
    ObjectHandle AddNext(ScriptObject* target, std::uint32_t a0, std::uint32_t a1, std::uint32_t a2);
    // Removal of the entry being served is deferred until its service
    // call returns; other entries go at once.
    void Remove(ObjectHandle entryHandle);
    void RemoveTarget(const ScriptObject* target);
    // Calls fn for every entry once, in list order; an entry for which it
    // answers 0 (or whose target is gone) is dropped.
    void ServeAll(ServiceFunction fn);
    // The serving cycle, once per frame.
    void Update(float frameTime);

    bool Contains(const Entry* entry) const;
    int Count() const { return m_count; }
    const Entry* Head() const { return m_head; }
    // Removes every entry (the remove function hears of each).
    void Clear();
    void Destroy();
    const FixedPool& Pool() const { return m_pool; }

private:
    ObjectHandle Insert(ScriptObject* target, std::uint32_t a0, std::uint32_t a1, std::uint32_t a2, bool next);
    Entry* FindUnique(const ScriptObject* target) const;
    ScriptObject* LiveTarget(const Entry* entry) const;
    void Unlink(Entry* entry);
    void RemoveEntry(Entry* entry);
    // Removes now, or marks the entry being served.
    void Drop(Entry* entry);

    Entry* m_head = nullptr;
    Entry* m_tail = nullptr;
    Entry* m_current = nullptr;
    FixedPool m_pool;
    int m_capacity = 0;
    int m_interval = 0;
    int m_budget = 0;
    bool m_unique = false;
    ServiceFunction m_serviceFn = nullptr;
    RemoveFunction m_removeFn = nullptr;
    float m_accumulated = 0.0f;
    bool m_droppedCurrent = false;
    int m_count = 0;
};
