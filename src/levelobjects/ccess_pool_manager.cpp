/*
 * Each hook has an empty body, so calling it changes nothing.
 */
#include "levelobjects/ccess_pool_manager.h"

void CCESSPoolManager::LevelStart() {}
void CCESSPoolManager::LevelClear() {}
void CCESSPoolManager::LevelStop() {}
void CCESSPoolManager::Tick(float frameTime) {}
void CCESSPoolManager::RemoveTracker(Trigger*) {}
