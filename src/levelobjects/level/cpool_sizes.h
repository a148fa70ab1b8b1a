#pragma once
// The level's pool sizes: how many entities of each of the nine size
// classes may exist (applied when the system starts), and how many script
// tasks with how many input lists each (applied at once: the script pools
// are made after the level's command streams).

#include "framework/behavior.h"
#include "framework/cevent.h"
#include "world/entity/entity_class_sizes.h"

#include <cstdint>

class CPoolSizes : public CBehavior, public CEventHandler {
public:
    static constexpr const char* kClassName = "CPoolSizes";
    static constexpr std::uint32_t kConsoleSize = 0x40;
    // Pool 6 (the 8768-byte records) never holds more than this.
    static constexpr std::int32_t kPool6Limit = 33;
    static constexpr std::int32_t kDefaultTasks = 125;
    static constexpr std::int32_t kDefaultInputs = 3;

    CPoolSizes();
    ~CPoolSizes() override;
    void HandleAttributes(const AttributePacket& packet) override;
    void HandleEvents(const CEventMessage& message) override;

    const std::int32_t* Counts() const { return m_counts; }
    // The entity pool counts of the level's pool sizes object; none while
    // the level has none (its pools take the defaults). The level start
    // sets the pools up from these before the system starts, so that they
    // are in place for the entities made as it starts.
    static const std::int32_t* LevelCounts();
    // The level object's script task pool sizes; the defaults while the
    // level has none.
    static std::int32_t TaskPoolCount();
    static std::int32_t InputListsPerTask();

private:
    std::int32_t m_counts[kEntityPoolCount] = {25, 30, 30, 5, 0, 1, 15, 10, 30};
    // The script's task pool and input lists per task (attributes 9 and 10).
    std::int32_t m_tasks = kDefaultTasks;
    std::int32_t m_inputs = kDefaultInputs;
    CEvent m_startSystem;
    bool m_linked = false;
};
