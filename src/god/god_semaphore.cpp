/*
 * Wraps one kernel semaphore as the database's lock. Until it is created, and again after it is
 * deleted, waits and signals do nothing.
 */
#include "god/god_semaphore.h"

#include "platform/kernel/kernel.h"

namespace {

// The database's one lock, shared by the main and loader threads.
int g_godSemaphore = -1;

}  // namespace

int GodAssetSemaphoreCreate() {
    // A repeated call hands back the existing semaphore instead of making a second one.
    if (g_godSemaphore >= 0) return g_godSemaphore;
    SemaParam p{};
    // One wait passes and the next blocks until a signal, so a thread that waits twice without
    // signalling blocks itself.
    p.initCount = 1;
    p.maxCount = 1;
    int id = CreateSema(&p);
    g_godSemaphore = id >= 0 ? id : -1;
    return g_godSemaphore;
}

void GodAssetSemaphoreDelete() {
    if (g_godSemaphore >= 0) DeleteSema(g_godSemaphore);
    g_godSemaphore = -1;
}

int GodAssetSemaphoreId() { return g_godSemaphore; }

void GodAssetSemaphoreWait() {
    if (g_godSemaphore >= 0) WaitSema(g_godSemaphore);
}

void GodAssetSemaphoreSignal() {
    if (g_godSemaphore >= 0) SignalSema(g_godSemaphore);
}

bool GodAssetSemaphoreHeld() {
    if (g_godSemaphore < 0) return false;
    SemaParam info{};
    return iReferSemaStatus(g_godSemaphore, &info) >= 0 && info.count <= 0;
}
