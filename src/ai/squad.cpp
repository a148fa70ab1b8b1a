#include "ai/squad.h"

namespace {
FixedPool g_freeSquadList;
}  // namespace

void Squad::Start() { g_freeSquadList.Create(25, 864, "m_freeSquadList", 16, false); }

void Squad::Restart() {}
void Squad::Shutdown() { g_freeSquadList.Destroy(false); }

const FixedPool& Squad::SquadPool() { return g_freeSquadList; }
