#pragma once
// The database semaphore: guards the tables against the loader thread while
// it creates and registers records. The loader's start hook creates it and
// its shutdown hook deletes it; while it does not exist, waits are skipped.
// A loader slice never ends while it is held.

// Count 1; answers the id, or -1.
int GodAssetSemaphoreCreate();
void GodAssetSemaphoreDelete();
// -1 while none exists.
int GodAssetSemaphoreId();
void GodAssetSemaphoreWait();
void GodAssetSemaphoreSignal();
// Whether some thread holds it (its count is 0).
bool GodAssetSemaphoreHeld();

// Holds the semaphore for its lifetime when asked to (records read with a
// state other than 0 take it around the requests they make).
class GodAssetSemaphoreLock {
public:
    explicit GodAssetSemaphoreLock(bool take = true) : m_taken(take) {
        if (m_taken) GodAssetSemaphoreWait();
    }
    ~GodAssetSemaphoreLock() {
        if (m_taken) GodAssetSemaphoreSignal();
    }
    GodAssetSemaphoreLock(const GodAssetSemaphoreLock&) = delete;
    GodAssetSemaphoreLock& operator=(const GodAssetSemaphoreLock&) = delete;

private:
    bool m_taken;
};
