/*
 * Owns one file-local pool that exists from Start to Stop; callers see it only by const reference
 * through ActionPool.
 */
#include "script/script_action_queue.h"

namespace {
FixedPool g_actionPool;
}  // namespace

void ScriptActionQueue::Start() { g_actionPool.Create(1000, 16, "m_actionPool", 16, false); }

void ScriptActionQueue::Clear() {}
void ScriptActionQueue::Stop() { g_actionPool.Destroy(false); }

void ScriptActionQueue::Tick(float frameTime) {}
const FixedPool& ScriptActionQueue::ActionPool() { return g_actionPool; }
