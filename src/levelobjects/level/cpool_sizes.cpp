#include "levelobjects/level/cpool_sizes.h"

#include "script/objects/script_objects.h"
#include "world/entity/entity_pools.h"

namespace {

// The pool each attribute fills, by attribute number 0-8.
constexpr int kPoolOfAttribute[kEntityPoolCount] = {0, 1, 2, 4, 3, 5, 7, 6, 8};

// The level's object (the last made, none once it goes): the level start asks for it with none in hand.
const CPoolSizes* g_level = nullptr;

}  // namespace

CPoolSizes::CPoolSizes() {
    g_level = this;
    m_startSystem.Register("iMsgStartSystem", nullptr);
    m_linked = Link(m_startSystem) == 1;
}

CPoolSizes::~CPoolSizes() {
    if (g_level == this) g_level = nullptr;
    if (m_linked) UnlinkAll(m_startSystem);
    m_startSystem.Unregister();
}

void CPoolSizes::HandleAttributes(const AttributePacket& packet) {
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        const std::uint32_t id = it.Id();
        if (id > 10 || it.PayloadSize() < 4) continue;
        auto value = static_cast<std::int32_t>(it.ReadU32());
        if (value < 0) value = 0;  // no pool holds fewer than none
        if (id < 9) {
            const int pool = kPoolOfAttribute[id];
            m_counts[pool] = pool == 6 && value > kPool6Limit ? kPool6Limit : value;
        } else {
            (id == 9 ? m_tasks : m_inputs) = value;
            ScriptObjectsSetTaskPoolSizes(m_tasks, static_cast<float>(m_inputs));
        }
    }
}

void CPoolSizes::HandleEvents(const CEventMessage& message) {
    if (!m_startSystem.Is(message)) return;
    GameEntityPoolsInit(m_counts);
    if (m_linked) UnlinkAll(m_startSystem);
    m_linked = false;
}

const std::int32_t* CPoolSizes::LevelCounts() { return g_level ? g_level->m_counts : nullptr; }

std::int32_t CPoolSizes::TaskPoolCount() { return g_level ? g_level->m_tasks : kDefaultTasks; }
std::int32_t CPoolSizes::InputListsPerTask() { return g_level ? g_level->m_inputs : kDefaultInputs; }
