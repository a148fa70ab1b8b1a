#pragma once
// A reference from an object to the level trigger that concerns it, three
// words {next, previous, trigger}. The trigger keeps the references that
// point at it in a list of its own and empties them when it dies, so a
// holder sees the trigger vanish.

class Trigger;

class TriggerRef {
public:
    TriggerRef() = default;
    ~TriggerRef() { Clear(); }
    TriggerRef(const TriggerRef&) = delete;
    TriggerRef& operator=(const TriggerRef&) = delete;

    Trigger* Get() const { return m_trigger; }
    // Leaves the old trigger's list and joins the new one's (none: empty).
    void Set(Trigger* trigger);
    void Clear() { Set(nullptr); }

    // The links of the trigger's list, kept by the trigger.
    TriggerRef* Next() const { return m_next; }
    TriggerRef* Previous() const { return m_prev; }
    void SetLinks(TriggerRef* next, TriggerRef* previous) {
        m_next = next;
        m_prev = previous;
    }
    // The trigger dies: the reference becomes empty without unlinking.
    void Forget() {
        m_next = m_prev = nullptr;
        m_trigger = nullptr;
    }

private:
    TriggerRef* m_next = nullptr;
    TriggerRef* m_prev = nullptr;
    Trigger* m_trigger = nullptr;
};
