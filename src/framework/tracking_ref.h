#pragma once
// The common form of the four tracking references (AtomicRef, ClumpRef,
// FrameRef, LightRef): three words {next, previous, target}. A reference
// with a target is in that target's reference list (kept in its
// EntityLinkData) exactly once; an empty reference is in no list.

class EntityLinkData;

class TrackingRef {
public:
    TrackingRef() = default;
    TrackingRef(const TrackingRef&) = delete;
    TrackingRef& operator=(const TrackingRef&) = delete;

    bool IsEmpty() const { return m_target == nullptr; }
    TrackingRef* Next() const { return m_next; }
    TrackingRef* Previous() const { return m_prev; }

protected:
    ~TrackingRef() = default;
    void* Target() const { return m_target; }
    // Moves the reference from its old target's list to the new target's
    // (records may be null for a null target). Setting the same target
    // changes nothing.
    void Retarget(void* target, EntityLinkData* oldRecord, EntityLinkData* newRecord);
    // The first step of every release: takes the reference out of its
    // target's record (emptying it); true when no other reference is left.
    bool UnlinkWasLast(EntityLinkData* record);

private:
    friend class EntityLinkData;

    TrackingRef* m_next = nullptr;
    TrackingRef* m_prev = nullptr;
    void* m_target = nullptr;
};
