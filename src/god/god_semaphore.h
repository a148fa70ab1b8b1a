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
